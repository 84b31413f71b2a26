// The data the game's program carries inside itself: the error font of the console
// error screens (its configuration and its glyph picture) and the six localisation
// tables. Generated at build time from disc/art by zo_makedisc into the object
// library zo_gamedata.
#pragma once

#include <cstdint>

struct zo_tgamedata {
    const char *name; // the name it is installed under as a memory file
    const unsigned char *bytes;
    int32_t size;
};

// "config/Font/GUI_Font_2D.cfg": text fields, the nine keys of a font configuration.
extern const zo_tgamedata zo_gamedata_errorfontconfig;
// "GUI_Font_2D": a 512 x 512 KVXB picture of the glyphs of codes 32 to 255.
extern const zo_tgamedata zo_gamedata_errorfontpicture;
// "locales/locales_en.txt" ... in the order of ZO_LOCALE_LANGUAGES (zo_localeids.h).
enum { ZO_GAMEDATA_NBLOCALE = 6 };
extern const zo_tgamedata zo_gamedata_locales[ZO_GAMEDATA_NBLOCALE];
