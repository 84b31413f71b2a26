// Script functions of the picture module: records, files and hooks, storage states,
// pixels and palettes, drawing, conversion, colour reduction and the block coders.
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the picture module callable from scripts. One list, ZO_BITMAP_SCRIPT, holds a row per
// script function and is expanded twice: first into a wrapper for each row, then into the matching
// entry of a constant table. A script call goes through the wrapper to the native function named
// in the row, or to one of the small static adapters where the native form does not suit a script.
// The adapters for quantization and the DCT block work on the state behind ptr_tglobalbitmap,
// which is shared by the whole module and not tied to a picture. zo_bitmap_ginstall hands the
// finished table to a script.
static const char bitmap_scriptsource[] = "zo_bitmap";

// Forms without a procedural operation of their own.
// The texture container's writer answers 0 to scripts.
static void bitmap_savetxc(zo_tbitmap *picture, const char *name)
{
    // Nothing is returned here, so a script cannot tell from the answer whether the file was
    // written. The -1 in the savetxc row covers only the null-picture report. Compare savetga,
    // whose native function returns an int32_t and gives -1 when no copy can be made or the
    // picture is too large.
    zo_bitmap_savetxc(picture, name);
}
// A row of the list needs something callable, and this value is a plain field, so the adapter does
// nothing but read it. The setting belongs to the module: the row takes no arguments, and a script
// gets the same value whichever picture it is working on.
static int32_t bitmap_getquantization()
{
    // ptr_tglobalbitmap is followed without a test here and in the DCT adapters below, so the
    // global record has to exist before a script calls any of them.
    return ptr_tglobalbitmap->quantization;
}
// Gives a script one coefficient of the shared 8 by 8 block, with x as the column and y as the
// row. The block is the one that bitmap_writedctblock fills, so a value written at a position is
// read back from the same position until something else changes the buffer.
static int32_t bitmap_readdctblock(int32_t x, int32_t y)
{
    // The unsigned casts let one comparison per coordinate reject both ends of the range: -1 turns
    // into 4294967295, which is above 7, just as 8 is. Without them a negative coordinate would
    // pass and index in front of the buffer. A position outside the block answers 0, which a
    // script cannot tell from a stored 0.
    if ((uint32_t)x > 7 || (uint32_t)y > 7)
        return 0;
    // Rows lie one after another, eight values each: x = 3, y = 2 reads element 2 * 8 + 3 = 19,
    // and the last position, 7 and 7, reads element 63. The writer uses the same formula, and the
    // two must stay alike or coefficients would come back transposed or misplaced.
    return ptr_tglobalbitmap->dctbuffer[y * 8 + x];
}
// Stores one coefficient in the shared block for a script. The value goes in as given, without
// clamping or scaling, and replaces what was there, so a later call for the same position wins.
static int32_t bitmap_writedctblock(int32_t x, int32_t y, int32_t value)
{
    // The same range test as in the reader, turned round: both coordinates must be 0 to 7 for the
    // store to happen. A call with x = 8, y = 0 is dropped; unchecked, it would land on element 8,
    // which is really x = 0, y = 1.
    if ((uint32_t)x <= 7 && (uint32_t)y <= 7)
        ptr_tglobalbitmap->dctbuffer[y * 8 + x] = value;
    // The value is echoed even when the position was out of range and nothing was stored, so the
    // answer is no proof of a write. Reading the position back does not settle it either when the
    // value is 0.
    return value;
}
// Hands out the block itself where the two adapters above move single values. Its row has the
// result kind VOID, the kind also used for loadtga, which returns a picture pointer; drawtext and
// ginstall, which return nothing, are listed as INT. VOID in this list therefore does not mean
// that there is no result.
static int32_t *bitmap_getdctbuffer()
{
    // No copy is made: later calls of bitmap_writedctblock show through this pointer, and writes
    // through it show in bitmap_readdctblock. The 0 to 7 checks of those two do not apply to it,
    // so whoever uses the pointer must keep to elements 0 to 63. It points into module state and
    // is not the caller's to free.
    return ptr_tglobalbitmap->dctbuffer;
}

// The release callback is kept only when it names a registered function.
static void setparentscript(zo_tbitmap *picture, void *parentclass, void *callback)
{
    // The callback arrives as a bare pointer from the script and is checked before the picture is
    // touched, since arguments are evaluated before the call. The text passed along is the name
    // scripts use, the table's prefix plus the row name setparentclass, and not the name of this
    // adapter. It is a separate literal, so renaming the row means changing it here too.
    zo_bitmap_setparentclass(
        picture, parentclass,
        (zo_tbitmapcallback)zo_vub_checkcallback("zo_bitmap_setparentclass", callback));
}

// X(name, native, argument kinds, result kind, answer after a null-picture report),
// in registration order.
#define ZO_BITMAP_SCRIPT(X)                                                                        \
    X(install, zo_bitmap_install, "", INT, 0)                                                      \
    X(ginstall, zo_bitmap_ginstall, "o", INT, 0)                                                   \
    X(getparentclass, zo_bitmap_getparentclass, "o", VOID, 0)                                      \
    X(setparentclass, setparentscript, "opp", INT, 0)                                              \
    X(getglobalflag, zo_bitmap_getglobalflag, "", INT, 0)                                          \
    X(setglobalflag, zo_bitmap_setglobalflag, "i", INT, 0)                                         \
    X(load, zo_bitmap_load, "t", VOID, 0)                                                          \
    X(loadchunck, zo_bitmap_loadchunck, "iii", VOID, 0)                                            \
    X(loadall, zo_bitmap_loadall, "t", VOID, 0)                                                    \
    X(loadkvq, zo_bitmap_loadkvq, "t", VOID, 0)                                                    \
    X(loadtxc, zo_bitmap_loadtxc, "t", VOID, 0)                                                    \
    X(loadiff, zo_bitmap_loadiff, "t", VOID, 0)                                                    \
    X(loadpcx, zo_bitmap_loadpcx, "t", VOID, 0)                                                    \
    X(loadgif, zo_bitmap_loadgif, "t", VOID, 0)                                                    \
    X(loadtga, zo_bitmap_loadtga, "t", VOID, 0)                                                    \
    X(loadbmp, zo_bitmap_loadbmp, "t", VOID, 0)                                                    \
    X(loaddds, zo_bitmap_loaddds, "t", VOID, 0)                                                    \
    X(save, zo_bitmap_save, "ot", INT, -1)                                                         \
    X(savechunck, zo_bitmap_savechunck, "oi", INT, -1)                                             \
    X(saveall, zo_bitmap_saveall, "ot", INT, -1)                                                   \
    X(savekvq, zo_bitmap_savekvq, "ot", INT, -1)                                                   \
    X(savetxc, bitmap_savetxc, "ot", INT, -1)                                                      \
    X(savegif, zo_bitmap_savegif, "ot", INT, -1)                                                   \
    X(savetga, zo_bitmap_savetga, "ot", INT, -1)                                                   \
    X(insertloadextension, zo_bitmap_insertloadextension, "p", INT, 0)                             \
    X(insertsaveextension, zo_bitmap_insertsaveextension, "p", INT, 0)                             \
    X(deleteloadextension, zo_bitmap_deleteloadextension, "p", INT, 0)                             \
    X(deletesaveextension, zo_bitmap_deletesaveextension, "p", INT, 0)                             \
    X(free, zo_bitmap_free, "p", INT, 0)                                                           \
    X(create, zo_bitmap_create, "tiii", VOID, 0)                                                   \
    X(copy, zo_bitmap_copy, "o", VOID, 0)                                                          \
    X(merge, zo_bitmap_merge, "oo", INT, 0)                                                        \
    X(getquantization, bitmap_getquantization, "", INT, 0)                                         \
    X(setquantization, zo_bitmap_setquantization, "i", INT, 0)                                     \
    X(crunch, zo_bitmap_crunch, "oi", INT, -1)                                                     \
    X(getcrunch, zo_bitmap_getcrunch, "o", INT, -1)                                                \
    X(getname, zo_bitmap_getname, "o", VOID, 0)                                                    \
    X(setname, zo_bitmap_setname, "ot", INT, 0)                                                    \
    X(getsizex, zo_bitmap_getsizex, "o", INT, -1)                                                  \
    X(getsizey, zo_bitmap_getsizey, "o", INT, -1)                                                  \
    X(getsize, zo_bitmap_getsize, "o", INT, -1)                                                    \
    X(setsize, zo_bitmap_setsize, "oii", INT, -1)                                                  \
    X(changesize, zo_bitmap_changesize, "oii", INT, -1)                                            \
    X(getrawpixel, zo_bitmap_getrawpixel, "oii", INT, -1)                                          \
    X(setrawpixel, zo_bitmap_setrawpixel, "oiii", INT, -1)                                         \
    X(getpixel, zo_bitmap_getpixel, "oiiIIII", INT, -1)                                            \
    X(drawpixel, zo_bitmap_drawpixel, "oiiiiiiiiiii", INT, -1)                                     \
    X(drawline, zo_bitmap_drawline, "offffiiiiiiiii", INT, 0)                                      \
    X(drawbox, zo_bitmap_drawbox, "oiiiiiiiiiiiii", INT, 0)                                        \
    X(drawbitmap, zo_bitmap_drawbitmap, "oiioiiiii", INT, 0)                                       \
    X(drawbitmapblock, zo_bitmap_drawbitmapblock, "oiiiiiioiiiii", INT, 0)                         \
    X(drawbitmapzoom, zo_bitmap_drawbitmapzoom, "oiiiiiiiioiiiii", INT, 0)                         \
    X(drawbitmapline, zo_bitmap_drawbitmapline, "offffoiiiii", INT, 0)                             \
    X(drawtext, zo_bitmap_drawtext, "oiitiiiiii", INT, 0)                                          \
    X(smooth, zo_bitmap_smooth, "o", INT, 0)                                                       \
    X(smoothmore, zo_bitmap_smoothmore, "o", INT, 0)                                               \
    X(heighttonormalmap, zo_bitmap_heighttonormalmap, "o", INT, 0)                                 \
    X(normaltoheightmap, zo_bitmap_normaltoheightmap, "o", INT, 0)                                 \
    X(shift, zo_bitmap_shift, "oii", INT, 0)                                                       \
    X(hflip, zo_bitmap_hflip, "o", INT, 0)                                                         \
    X(vflip, zo_bitmap_vflip, "o", INT, 0)                                                         \
    X(rotateleft, zo_bitmap_rotateleft, "o", INT, 0)                                               \
    X(rotateright, zo_bitmap_rotateright, "o", INT, 0)                                             \
    X(getpicture, zo_bitmap_getpicture, "o", VOID, 0)                                              \
    X(getptrpalette, zo_bitmap_getptrpalette, "o", VOID, 0)                                        \
    X(getpalette, zo_bitmap_getpalette, "oiIIII", INT, -1)                                         \
    X(updatepalette, zo_bitmap_updatepalette, "o", INT, -1)                                        \
    X(setpalette, zo_bitmap_setpalette, "oiiiii", INT, 0)                                          \
    X(setallpalette, zo_bitmap_setallpalette, "op", INT, 0)                                        \
    X(changepalette, zo_bitmap_changepalette, "oiiiii", INT, 0)                                    \
    X(changeallpalette, zo_bitmap_changeallpalette, "op", INT, 0)                                  \
    X(isalphapresent, zo_bitmap_isalphapresent, "o", INT, -1)                                      \
    X(isalphapresentfast, zo_bitmap_isalphapresentfast, "o", INT, -1)                              \
    X(getbitpixel, zo_bitmap_getbitpixel, "o", INT, -1)                                            \
    X(convert, zo_bitmap_convert, "oi", INT, 0)                                                    \
    X(limitcolor, zo_bitmap_limitcolor, "oi", INT, 0)                                              \
    X(dither, zo_bitmap_dither, "oo", INT, 0)                                                      \
    X(getnbcolor, zo_bitmap_getnbcolor, "o", INT, 0)                                               \
    X(pixelconvert24to8, zo_bitmap_pixelconvert24to8, "iii", INT, 0)                               \
    X(pixelconvert8to24, zo_bitmap_pixelconvert8to24, "iIII", INT, 0)                              \
    X(pixelconvert24to16, zo_bitmap_pixelconvert24to16, "iii", INT, 0)                             \
    X(pixelconvert16to24, zo_bitmap_pixelconvert16to24, "iIII", INT, 0)                            \
    X(pixelconvert24to15, zo_bitmap_pixelconvert24to15, "iii", INT, 0)                             \
    X(pixelconvert15to24, zo_bitmap_pixelconvert15to24, "iIII", INT, 0)                            \
    X(pixelconvert16to15, zo_bitmap_pixelconvert16to15, "i", INT, 0)                               \
    X(pixelconvert15to16, zo_bitmap_pixelconvert15to16, "i", INT, 0)                               \
    X(pixelconvert32to16, zo_bitmap_pixelconvert32to16, "iiii", INT, 0)                            \
    X(pixelconvert16to32, zo_bitmap_pixelconvert16to32, "iIIII", INT, 0)                           \
    X(pixelconvert32to15, zo_bitmap_pixelconvert32to15, "iiii", INT, 0)                            \
    X(pixelconvert15to32, zo_bitmap_pixelconvert15to32, "iIIII", INT, 0)                           \
    X(pixelconvertrgbtoyuv, zo_bitmap_pixelconvertrgbtoyuv, "iiiIII", INT, 0)                      \
    X(pixelconvertyuvtorgb, zo_bitmap_pixelconvertyuvtorgb, "iiiIII", INT, 0)                      \
    X(pixelconvertyuv24to8, zo_bitmap_pixelconvertyuv24to8, "iii", INT, 0)                         \
    X(pixelconvertyuv8to24, zo_bitmap_pixelconvertyuv8to24, "iIII", INT, 0)                        \
    X(pixelconvertyuv24to16, zo_bitmap_pixelconvertyuv24to16, "iii", INT, 0)                       \
    X(pixelconvertyuv16to24, zo_bitmap_pixelconvertyuv16to24, "iIII", INT, 0)                      \
    X(pixelconvert24to16cpu, zo_bitmap_pixelconvert24to16cpu, "iii", INT, 0)                       \
    X(pixelconvert16to24cpu, zo_bitmap_pixelconvert16to24cpu, "iIII", INT, 0)                      \
    X(pixelconvert24to15cpu, zo_bitmap_pixelconvert24to15cpu, "iii", INT, 0)                       \
    X(pixelconvert15to24cpu, zo_bitmap_pixelconvert15to24cpu, "iIII", INT, 0)                      \
    X(pixelconvert32to16cpu, zo_bitmap_pixelconvert32to16cpu, "iiii", INT, 0)                      \
    X(pixelconvert16to32cpu, zo_bitmap_pixelconvert16to32cpu, "iIIII", INT, 0)                     \
    X(pixelconvert32to15cpu, zo_bitmap_pixelconvert32to15cpu, "iiii", INT, 0)                      \
    X(pixelconvert15to32cpu, zo_bitmap_pixelconvert15to32cpu, "iIIII", INT, 0)                     \
    X(pixelconvertyuv24to16cpu, zo_bitmap_pixelconvertyuv24to16cpu, "iii", INT, 0)                 \
    X(pixelconvertyuv16to24cpu, zo_bitmap_pixelconvertyuv16to24cpu, "iIII", INT, 0)                \
    X(converttoargb16, zo_bitmap_converttoargb16, "o", INT, 0)                                     \
    X(convertfromargb16, zo_bitmap_convertfromargb16, "o", INT, 0)                                 \
    X(converttoargb15, zo_bitmap_converttoargb15, "o", INT, 0)                                     \
    X(convertfromargb15, zo_bitmap_convertfromargb15, "o", INT, 0)                                 \
    X(getzotcsize, zo_bitmap_getzotcsize, "oi", INT, 0)                                            \
    X(converttozotc, zo_bitmap_converttozotc, "opi", INT, 0)                                       \
    X(convertfromzotc, zo_bitmap_convertfromzotc, "opi", INT, 0)                                   \
    X(readdctblock, bitmap_readdctblock, "ii", INT, 0)                                             \
    X(writedctblock, bitmap_writedctblock, "iii", INT, 0)                                          \
    X(getdctbuffer, bitmap_getdctbuffer, "", VOID, 0)                                              \
    X(blockconverttodct, zo_bitmap_blockconverttodct, "i", INT, 0)                                 \
    X(blockconvertfromdct, zo_bitmap_blockconvertfromdct, "i", INT, 0)                             \
    X(getdctsize, zo_bitmap_getdctsize, "o", INT, 0)                                               \
    X(converttodct, zo_bitmap_converttodct, "op", INT, 0)                                          \
    X(convertfromdct, zo_bitmap_convertfromdct, "opi", INT, 0)                                     \
    X(getvqsize, zo_bitmap_getvqsize, "oi", INT, 0)                                                \
    X(converttovq, zo_bitmap_converttovq, "oip", INT, 0)                                           \
    X(convertfromvq, zo_bitmap_convertfromvq, "op", INT, 0)                                        \
    X(newvqtable, zo_bitmap_newvqtable, "i", VOID, 0)                                              \
    X(freevqtable, zo_bitmap_freevqtable, "p", INT, 0)                                             \
    X(addvqblock, zo_bitmap_addvqblock, "pi", INT, 0)                                              \
    X(getvqnbblock, zo_bitmap_getvqnbblock, "p", INT, 0)                                           \
    X(getvqcolor, zo_bitmap_getvqcolor, "piiiIIII", INT, 0)                                        \
    X(setvqcolor, zo_bitmap_setvqcolor, "piiiiiii", INT, 0)                                        \
    X(getvqindex, zo_bitmap_getvqindex, "pi", INT, 0)                                              \
    X(generatevq, zo_bitmap_generatevq, "pp", INT, 0)

// Each row carries five values and both macros must accept all five, though neither uses them all.
// The wrapper needs the native function, the argument kinds and the null-picture answer; the
// result kind is left out here and goes to the table entry instead.
#define ZO_VUBWRAP_DEFINE_bitmap(name, fn, kinds, kind, fail)                                      \
    ZO_VUBWRAP_DEFINE_FAIL(bitmap, bitmap_scriptsource, name, fn, kinds, fail)
// The entry is not given the native function, so the module tag and the row name are its only link
// to the wrapper defined from the same row. Both macros must therefore pass the same tag and name.
// The prefix completes the script name: the row getsizex is registered under zo_bitmap_getsizex.
#define ZO_VUBWRAP_ENTRY_bitmap(name, fn, kinds, kind, fail)                                       \
    ZO_VUBWRAP_ENTRY(bitmap, "zo_bitmap_", name, kind)
// The wrappers have to be defined before the table that refers to them, so this expansion comes
// first. Rows stand in the list without separators, which leaves any punctuation between
// definitions, or between table entries, to the macro being applied. Because both expansions read
// the same list, a new row gets its wrapper and its entry together, and the table keeps the order
// of the rows.
ZO_BITMAP_SCRIPT(ZO_VUBWRAP_DEFINE_bitmap)
static const zo_tvubreg bitmap_scripttable[] = {ZO_BITMAP_SCRIPT(ZO_VUBWRAP_ENTRY_bitmap)};

// Registers every row of the list with one script. It is itself a row, ginstall, with one "o"
// argument, so a script that already has these functions can pass on another script to receive
// them. Its wrapper is expanded above this definition and so relies on an earlier declaration.
void zo_bitmap_ginstall(zo_tvub *script)
{
    // The count is the table's size in bytes divided by the size of one entry, so it follows the
    // list when rows come or go: three entries of 24 bytes would give 72 / 24 = 3. This works only
    // while bitmap_scripttable is an array visible here; through a pointer the division would give
    // a wrong count.
    zo_vub_registertable(script, bitmap_scripttable,
                         (int32_t)(sizeof(bitmap_scripttable) / sizeof(bitmap_scripttable[0])));
}
