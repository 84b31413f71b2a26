// The paint program: one picture edited at a time in front of its full-screen view, the
// single undo step, the picture's file and size dialogs, the view tools, the media
// viewer and the video maker, and the program's script registration.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_twbwindow;
struct zo_twinboxmenu;
struct zo_tvub;
struct zo_tvubreg;

enum {
    ZO_KOLVANE_TEXTSIZE = 512,
    // bits of flags, one check box each
    ZO_KOLVANE_DRAWBAR = 1,       // a cross-hair through the mouse
    ZO_KOLVANE_COORDINATE = 2,    // the mouse's picture position printed
    ZO_KOLVANE_CHANGEPALETTE = 4, // palette operations re-map 8-bit pixels
    ZO_KOLVANE_ALPHA = 8,
    ZO_KOLVANE_RED = 16,
    ZO_KOLVANE_GREEN = 32,
    ZO_KOLVANE_BLUE = 64,
    ZO_KOLVANE_CHANNELS = 120, // the four channel bits, the flags at every start
    ZO_KOLVANE_NBDRAWMODE = 10,
    ZO_KOLVANE_STARTDRAWMODE = 8, // alpha blend
    ZO_KOLVANE_MAXZOOM = 3,
};

struct zo_tkolvane {
    zo_tbitmap *windowbitmap; // the main window's content, owned by the window
    zo_twbwindow *window;
    zo_twinboxmenu *menu;
    zo_tbitmap *bitmap;                     // the edited picture; never null while the program runs
    zo_tbitmap *brush;                      // stamped by the drawing tools when set
    zo_tbitmap *undobitmap;                 // the one undo copy
    char filename[ZO_KOLVANE_TEXTSIZE];     // the picture's file; empty for a new picture
    char undofilename[ZO_KOLVANE_TEXTSIZE]; // the file of undobitmap
    char nameedit[ZO_KOLVANE_TEXTSIZE];
    int32_t sizex, sizey;
    int32_t bitperpixel;
    int32_t zoom; // 0..3: the view shows the picture scaled by 2^zoom
    int32_t flags;
    int32_t oldpalette, lastpalette, currentpalette; // the last three entries chosen
    int32_t brushcolor[4];                           // alpha, red, green, blue
    int32_t drawmode;                                // 0..9, the picture module's blend modes
    char rendername[ZO_KOLVANE_TEXTSIZE];            // name of drawmode
    int32_t precision;                               // 0..255, threshold of the fill tools
    int32_t viewx, viewy; // screen pixels: the screen's corner inside the zoomed view
};

extern zo_tkolvane *const ptr_tkolvane;

// The name of a draw mode ("flat" .. "gouralpha"), null outside 0..9.
const char *zo_kolvane_getdrawmodename(int32_t mode);

// ---------------------------------------------------------------------------
// Main loop

// Runs the paint program on the picture (null: a new 24-bit "Kolvane" of the screen's
// size) until the user quits, and answers the picture left then.
//
// Ownership: from the call on, the picture handed in belongs to the paint program.
// "Load" and "New picture" free it and make another record, and undo swaps it with the
// undo copy, which is freed on leaving; so the answer is often a different record and
// the one handed in may be gone. Every caller stores the answer in place of what it
// passed and never touches the old pointer again.
zo_tbitmap *zo_kolvane_main(zo_tbitmap *picture);

// ---------------------------------------------------------------------------
// State

// recordundo replaces the undo copy by a copy of the picture and its file name; undo
// exchanges picture and undo copy with their file names, so a second undo redoes.
void zo_kolvane_recordundo();
void zo_kolvane_undo();
// The mouse in picture coordinates: (screen position + view offset) >> zoom, the shift
// arithmetic so that positions left of or above the picture stay negative.
int32_t zo_kolvane_getmousex();
int32_t zo_kolvane_getmousey();

// Accessors of the record that scripts use. The setters free the picture they replace
// and own the one given from then on.
zo_tbitmap *zo_kolvane_getbitmap();
void zo_kolvane_setbitmap(zo_tbitmap *picture);
zo_tbitmap *zo_kolvane_getbrush();
void zo_kolvane_setbrush(zo_tbitmap *picture);
void zo_kolvane_getbrushcolor(int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue);
void zo_kolvane_setbrushcolor(int32_t alpha, int32_t red, int32_t green, int32_t blue);
int32_t zo_kolvane_getprecision();
int32_t zo_kolvane_getoldpalette();
int32_t zo_kolvane_getlastpalette();
int32_t zo_kolvane_getcurrentpalette();

// ---------------------------------------------------------------------------
// Display and view tools

// Draws the full-screen view: the picture (or a 32-bit copy showing the checked
// channels, alpha alone as grey) scaled by 2^zoom at minus the view offset, which is
// first held inside the view, the cross-hair, the brush at the mouse and the mouse's
// picture position, with the picture module's write mask at 15 meanwhile.
void zo_kolvane_display();
// Takes name, size, depth and draw-mode name from the picture into the edit fields,
// draws the view, then the main window (when open) with the picture and brush previews
// and the palette swatches.
void zo_kolvane_displaywindow();
// Until a right click: dragging with the left button moves the view.
void zo_kolvane_shiftview();
// Records the undo step; until a right click, dragging with the left button scrolls the
// picture with wrap-around, a movement held below the picture's size.
void zo_kolvane_shiftpicture();
// The "Media viewer" window until "Cancel" or its close box: a file picked or typed is
// shown as a picture chunk file over the whole screen (until a mouse button) or played
// as a video, normal or zoomed.
void zo_kolvane_viewpict();

// ---------------------------------------------------------------------------
// Filters

// Each records the undo step, draws with the channel check boxes as the picture
// module's write mask and repeats until a right click: a region from two left presses
// (the same pixel twice: the whole picture), every pixel of it changed and written back
// through drawmode. smooth: (8 x the pixel + its 8 neighbours) >> 4 per channel, read
// from a copy taken when the region is chosen, edges repeated; monochrome: r, g and b
// become trunc(255 x |rgb| / sqrt(195075)); addcolor: the brush colour added to r, g
// and b, capped at 255; replacecolor: a first press takes the reference colour, and
// pixels whose r, g and b equal it become the brush colour, alpha included; rgbtoalpha:
// alpha becomes (r + g + b) / 3; alphatorgb: r, g and b become alpha.
void zo_kolvane_filtersmooth();
void zo_kolvane_filtermonochrome();
void zo_kolvane_filteraddcolor();
void zo_kolvane_filterreplacecolor();
void zo_kolvane_filterrgbtoalpha();
void zo_kolvane_filteralphatorgb();

// ---------------------------------------------------------------------------
// Picture files and sizes

// Each records the undo step first (also when every dialog is cancelled), then asks
// width and height (1..8192) and depth (8..32) starting from the picture's. newpicture
// forgets the file name and starts from a 24-bit "Kolvane" of the screen's size; it and
// setsize crop or extend the canvas, changesize resamples; all convert to the depth.
void zo_kolvane_newpicture();
void zo_kolvane_setsize();
void zo_kolvane_changesize();
// The load (save 0) or save (save 1) extension list into filter (512 bytes): the
// built-in extensions, then "," and what each plug-in of the picture module's loader
// or saver hook names, in registration order.
void zo_kolvane_getfilter(int32_t save, char *filter);
// The picture the user picks in "Load picture", or null (cancelled, or unreadable); the
// chosen file becomes the remembered one.
zo_tbitmap *zo_kolvane_load();
// saveas asks the file in "Save picture"; a .kvx file asks its storage level. save
// writes the remembered file after keeping a ".bak" copy, asking as saveas when there is
// none. A write that fails prints one red console line naming the file and leaves the
// remembered name as it was. Only the edited picture uses and sets the remembered name:
// another picture (the brush) is always saved as. A null picture does nothing.
void zo_kolvane_saveas(zo_tbitmap *picture);
void zo_kolvane_save(zo_tbitmap *picture);

// ---------------------------------------------------------------------------
// Video maker and player

// The values of the "Create video" window; they live while it is open.
struct zo_tkolvanevideo {
    int32_t crunch;               // 0..10, the output's video crunch mode
    int32_t lostfactor;           // 0..256, the output's quantization
    int32_t framepersecond;       // of input and output
    int32_t komax;                // most kilobytes of an output frame, 0 unlimited
    int32_t sizex, sizey;         // output frame size, 0 the input's
    int32_t frequency;            // output sound frequency, 0 the input's
    int32_t startframe, endframe; // held in order
    char input[ZO_KOLVANE_TEXTSIZE];
    char output[ZO_KOLVANE_TEXTSIZE];
};

// The window's start values: crunch 10, lost factor 1, 15 frames a second, 26 kilobytes
// a frame, the rest 0 or empty.
void zo_kolvane_videodefaults(zo_tkolvanevideo *values);
// The "Create video" window on the values (centred), or null without the toolkit.
zo_twbwindow *zo_kolvane_createvideowindow(zo_tkolvanevideo *values);
// A CD-Rom preset's kilobytes a frame: the data rate over the frame rate; at frame rate
// 0 the value stays.
int32_t zo_kolvane_videopreset(int32_t rate, int32_t framepersecond, int32_t komax);
// An edited sound frequency moved down to 0, 8000, 11025, 16000, 22050 or 44100.
int32_t zo_kolvane_videofrequency(int32_t frequency);
// The window's loop until it is closed or aborted (the window stays for the caller to
// kill): the presets, the file selectors, the held frame range and sound frequency, and
// "Generate", which converts every frame of the input stream into the output; an output
// that does not open (which ends the loop), or a frame that cannot be written, prints one
// red console line naming the file.
void zo_kolvane_runvideowindow(zo_twbwindow *window, zo_tkolvanevideo *values);
// The window made with the start values, run, then killed.
void zo_kolvane_createvideo();
// Plays the stream full screen with its sound (found as "<name>.snd" beside it, or the
// given audio file) until it ends or the user stops it; the player's flags are OR 2. A
// file that does not open plays nothing. The two plain ints are not used.
void zo_kolvane_viewvideo(const char *name, const char *audio, int32_t unused1, int32_t unused2,
                          int32_t flags);
// Asks a stream file ("Select video") and prints its name, frame count, frame rate,
// frame size, sound frequency and stereo flag on the console (0 for what it lacks).
void zo_kolvane_printvideoinfo();

// ---------------------------------------------------------------------------
// Script registration

// Registers the program's names that have an operation, in the table's order; a null
// class registers into the global table.
void zo_kolvane_ginstall(zo_tvub *script);
// The whole row table of 69 names, rows without a function included.
const zo_tvubreg *zo_kolvane_scripttable(int32_t *count);
