// WGUtils: configuration files, numbers, screen units and the frame gate.
#include "framework/wg_utils.h"

#include <cstdio>
#include <cstring>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_file.h"
#include "engine/classes/zo_filememory.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_screen.h"
#include "engine/classes/zo_string.h"
#include "engine/classes/zo_sys.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "framework/we_string.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_wiierror.h"

// Helpers for loading configuration, pictures and models, for numbers and for the main loop.
// CreateFieldFromFile checks a file's lines before it builds a field; the readers then take values
// from that field, which the caller frees. The picture and model loaders work on records that a
// base finds by name. The size conversions count 256 units to a screen side, and the frame gate at
// the end holds the loop back after an error. The direction vectors take y as growing downwards.
const zo_vector3d WGUtils::vUP(0.0f, -1.0f, 0.0f);
const zo_vector3d WGUtils::vDOWN(0.0f, 1.0f, 0.0f);
const zo_vector3d WGUtils::vXPOS(1.0f, 0.0f, 0.0f);
const zo_vector3d WGUtils::vXNEG(-1.0f, 0.0f, 0.0f);
const zo_vector3d WGUtils::vZPOS(0.0f, 0.0f, 1.0f);
const zo_vector3d WGUtils::vZNEG(0.0f, 0.0f, -1.0f);
const zo_vector3d WGUtils::vZERO(0.0f, 0.0f, 0.0f);

namespace
{

// Frames the gate holds the loop back after an error screen.
const int32_t k_recoveryframes = 10;

const char k_configreader[] = "WGUtils::CreateFieldFromFile";

// Whether a line of a configuration file is blank, a comment or one key: a name, then
// its arguments in parentheses (commas and parentheses inside double quotes belong to
// the text) and nothing but a comment after them, or a name, a comma and arguments
// whose quotes all close.
bool configline(const uint8_t *line, int32_t n)
{
    // Dropping a trailing carriage return lets files with Windows line ends pass the control
    // character test below.
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r'))
        n--;
    int32_t p = 0;
    while (p < n && (line[p] == ' ' || line[p] == '\t'))
        p++;
    for (int32_t i = p; i < n; i++)
        if (line[i] < 0x20 && line[i] != '\t')
            return false; // not text
    if (p == n || (n - p >= 2 && line[p] == '/' && line[p + 1] == '/'))
        return true;
    const int32_t name = p;
    while (p < n && line[p] != '(' && line[p] != ',' && line[p] != '"')
        p++;
    // Refuses a line that starts with a delimiter, has no delimiter at all, or meets a quote
    // before one.
    if (p == name || p == n || line[p] == '"')
        return false;
    bool quoted = false;
    if (line[p] == ',') {
        // An odd number of quotes leaves quoted set: Name,"a,b" passes and Name,"a does not.
        for (; p < n; p++)
            quoted = line[p] == '"' ? !quoted : quoted;
        return !quoted;
    }
    // Stops at the first closing parenthesis outside quotes, so Key("a)b", 2) ends at its last
    // character. Parentheses do not nest: in Key(a(b)) the second closing one is left over and the
    // line is refused.
    for (p++; p < n; p++) {
        if (line[p] == '"')
            quoted = !quoted;
        else if (!quoted && line[p] == ')')
            break;
    }
    if (p == n)
        return false; // cut short: no closing parenthesis
    for (p++; p < n && (line[p] == ' ' || line[p] == '\t'); p++) {
    }
    // After the closing parenthesis, only blanks or a comment may follow.
    return p == n || (n - p >= 2 && line[p] == '/' && line[p + 1] == '/');
}

// A configuration file's lines, read once, when every line reads; null after one line
// naming the file when it is empty, cannot be held or read, or has a line that does not
// read.
zo_ttexteditor *configlines(const char *path)
{
    const int32_t size = zo_file_getloadsize(k_configreader, path);
    // The size is checked before the file is opened, so neither early return leaves a handle or a
    // buffer behind.
    if (size <= 0 || !zo_lowmem_canload(k_configreader, path, size, nullptr, nullptr))
        return nullptr;
    int32_t h = -1;
    zo_file_open(path, &h, 1);
    if (h < 0)
        return nullptr;
    auto *bytes = static_cast<uint8_t *>(zo_mem_allocdebug(size, __FILE__, __LINE__));
    const int32_t got = zo_file_read(h, bytes, size);
    zo_file_close(h);
    // Holds 0 while the file is good, -1 after a read error, or the number of the first bad line,
    // counted from 1. Any value but 0 ends the scan and prevents the document from being built.
    int32_t damaged = 0;
    if (got != size) {
        zo_sys_loaderror(k_configreader, path, "read error!");
        damaged = -1;
    }
    for (int32_t start = 0, number = 1; !damaged && start < size; number++) {
        int32_t end = start;
        // The test against size comes first, so a last line without a newline ends at the buffer's
        // end and is checked like the others.
        while (end < size && bytes[end] != '\n')
            end++;
        if (!configline(bytes + start, end - start))
            damaged = number;
        start = end + 1;
    }
    // A read error, -1, has already been reported, so it is left out here to keep to one message.
    if (damaged > 0) {
        char what[64];
        snprintf(what, sizeof what, "line %d is not a key!", (int)damaged);
        zo_sys_loaderror(k_configreader, path, what);
    }
    zo_ttexteditor *document = damaged ? nullptr : zo_winbox_texteditorfromtxt(bytes, size);
    // Reached with and without damage, so the buffer is released on both paths.
    zo_mem_deallocdebug(bytes, __FILE__, __LINE__);
    return document;
}

} // namespace

// Returns a field that the caller must free with zo_field_free, or null. A missing file brings up
// a message box here, while a file that cannot be read or has a bad line is reported by
// configlines.
zo_tfield *WGUtils::CreateFieldFromFile(const char *path)
{
    if (!path || !zo_file_exist(path)) {
        zo_string text("File '");
        text.append(path ? path : "");
        text.append("' not found.");
        zo_driver::messagebox(text.getstrbuffer());
        return nullptr;
    }
    zo_ttexteditor *document = configlines(path);
    if (!document)
        return nullptr;
    zo_tfield *field = zo_field_new();
    zo_field_importfromtexteditor(field, document);
    zo_winbox_texteditorfree(document);
    // the path names the file in the readers' messages
    if (field && strlen(path) < sizeof field->name)
        zo_field_setname(field, path);
    return field;
}

char *WGUtils::GetStringFromField(zo_tfield *field, const char *name)
{
    if (!field || !name)
        return nullptr;
    return zo_field_getnamedkeyvalue(field, name);
}

// The callers here pass -1 for a key with a single value, and 0 upwards to pick one of several, as
// with the four numbers of a sprite.
int WGUtils::GetIntFromField(zo_tfield *field, const char *name, int index)
{
    if (!field || !name)
        return 0;
    return zo_field_getnamedkeyint(field, name, index);
}

float WGUtils::GetFloatFromField(zo_tfield *field, const char *name, int index)
{
    if (!field || !name)
        return 0.0f;
    return zo_field_getnamedkeyfloat(field, name, index);
}

WEString WGUtils::GetTextFromField(zo_tfield *field, const char *name)
{
    const char *value = GetStringFromField(field, name);
    // A missing key becomes an empty text, so the string is not built from null.
    return WEString(value ? value : "");
}

zo_vector3d WGUtils::GetVectorFromField(zo_tfield *field, const char *name)
{
    return zo_vector3d(GetFloatFromField(field, name, 0), GetFloatFromField(field, name, 1),
                       GetFloatFromField(field, name, 2));
}

// An absent key gives the fallback silently; a value out of range gives it too, but prints a
// console line. With a range of 0..3 and a fallback of 1, a 7 in the file is reported and 1 is
// returned.
int WGUtils::GetEnumFromField(zo_tfield *field, const char *name, int index, int low, int high,
                              int fallback, const char *reader)
{
    if (!field || !name || zo_field_getkeyindex(field, name) < 0)
        return fallback;
    const int value = GetIntFromField(field, name, index);
    if (value >= low && value <= high)
        return value;
    const char *file = zo_field_getname(field);
    char line[256];
    snprintf(line, sizeof line, "%s : \"%s\" in \"%s\": %d out of range %d..%d, %d kept",
             reader ? reader : "", name, file ? file : "", value, low, high, fallback);
    zo_driver::printconsol(line);
    return fallback;
}

// Makes a file's count fit to drive a loop over numbered keys. A count of 1000 in a file of 12
// keys becomes 12, and a negative one becomes 0.
int WGUtils::GetCountFromField(zo_tfield *field, const char *name)
{
    int count = GetIntFromField(field, name, -1);
    int keys = zo_field_getnbkey(field);
    if (count < 0)
        return 0;
    return count > keys ? keys : count;
}

// Character sizes are given in 256ths of the picture: a CharSizeX of 16 on a picture 512 wide is
// 32 pixels, with fractions cut off. When no font can be made the picture is freed here, so the
// caller must not use it after a null result.
zo_font *WGUtils::NewPictureFont(const char *name, zo_bitmap *picture, const FontConfigData &data)
{
    int32_t w = data.CharSizeX * picture->getsizex() / 256;
    int32_t h = data.CharSizeY * picture->getsizey() / 256;
    zo_font *font = zo_font::newfont(name, picture, nullptr, "", data.StartChar, data.NbChar, w, h,
                                     float(w), float(h), data.NbCharX, data.Proportional ? 1 : 0);
    if (!font)
        picture->free();
    return font;
}

zo_bitmap *WGUtils::LoadBitmap(const char *path)
{
    if (!path)
        return nullptr;
    // The memory file is needed for the duration of the load and is removed whether or not a
    // picture came back.
    zo_filememory::install(path);
    zo_bitmap *picture = zo_bitmap::load(path);
    zo_filememory::uninstall(path);
    return picture;
}

// Without a base the picture is loaded from the path. With one, the path merely supplies the name
// under which the base's picture is found or created.
zo_bitmap *WGUtils::LoadBitmap(const char *path, zo_base *wrapper, int compression)
{
    zo_tbase *base = wrapper ? wrapper->getbaseclass() : nullptr;
    if (!base)
        return LoadBitmap(path);
    if (!path)
        return nullptr;
    char name[1024];
    // The name can be no longer than the path, so this bound protects the buffer, with one byte
    // kept for the closing zero.
    if (std::strlen(path) >= sizeof name)
        return nullptr;
    zo_str_getfilename(name, path);
    // Cuts at the last dot alone, so "menu.v2.kvx" is looked up as "menu.v2".
    if (char *dot = std::strrchr(name, '.'))
        *dot = 0;
    const bool constructed = g_pApp && g_pApp->mLoadPictures == 1;
    zo_tbitmap *picture = zo_base_getnamedbitmap(base, name);
    if (!picture) {
        picture = zo_bitmap_create(name, 8, 8, 16);
        if (!picture)
            return nullptr;
        zo_base_insertbitmap(base, picture);
    } else if (!constructed) {
        return zo_bitmap::getparentclass(picture);
    }
    // The material is reached by the picture's index in the base, which is why a new picture is
    // inserted before this point.
    const int32_t index = zo_base_getbitmapindex(base, picture);
    if (zo_tmaterial3d *material = zo_base_getindexedbitmapmaterial3d(base, index))
        zo_material3d_setcompression(material, compression);
    return zo_bitmap::getparentclass(picture);
}

// Builds a model and an actor under the same name in the running mini-game's base. The loaded
// scene becomes the model's skin, the actor starts hidden, and the collision ID goes on the skin's
// objects last. A faceRender of -1 leaves the faces and the light type as they are.
void WGUtils::LoadSCNObject(const char *path, const char *name, int collisionId, int faceRender)
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    if (!base || !path || !name)
        return;
    zo_base_insertmodel(base, name);
    // Looked up by name after the insert, which also shows whether the model was really added.
    zo_tmodel *model = zo_base_getnamedmodel(base, name);
    if (!model)
        return;
    zo_filememory::install(path);
    zo_tscn3d *scene = zo_scn3d_load(path);
    zo_filememory::uninstall(path);
    if (scene && faceRender != -1) {
        for (int32_t o = 0; o < scene->nbobj3d; o++)
            for (int32_t f = 0; f < scene->obj3d[o].nbface; f++)
                zo_obj3d_setfacerender(&scene->obj3d[o], f, 0, faceRender);
        zo_scn3d_check(scene);
    }
    if (scene)
        zo_model_insertskin(base, model, scene);
    if (faceRender != -1)
        zo_model_setdynamiclighttype(model, 2);
    zo_base_insertactor(base, name, zo_base_getmodelindex(base, model), 0.0f, 0.0f,
                        g_pMiniGame->mCameraPosition.z - 500.0f, 0, 0, 0);
    zo_tactor *actor = zo_base_getnamedactor(base, name);
    if (!actor)
        return;
    zo_actor_setdisplayoff(actor);
    // the model's cell may have moved with the actor's insert: take it again
    model = zo_base_getnamedmodel(base, name);
    // The IDs are written to the scene reached through the model's skin, not to the one loaded
    // above. If the model, skin or scene is missing, shown is null and the loop does not start.
    zo_tskin *skin = model ? zo_model_getskin(model) : nullptr;
    zo_tscn3d *shown = skin ? zo_skin_getscn3d(skin, 0) : nullptr;
    for (int32_t o = 0; shown && o < shown->nbobj3d; o++)
        zo_obj3d_setcollisionid(&shown->obj3d[o], (uint32_t)collisionId);
}

// On failure data keeps its old contents, so callers must test the result before using it.
int WGUtils::LoadFontData(const char *path, FontConfigData *data)
{
    zo_tfield *field = CreateFieldFromFile(path);
    if (!field)
        return 0;
    data->StartChar = GetIntFromField(field, "StartChar", -1);
    data->NbChar = GetIntFromField(field, "NbChar", -1);
    data->CharSizeX = GetIntFromField(field, "CharSizeX", -1);
    data->CharSizeY = GetIntFromField(field, "CharSizeY", -1);
    data->ScreenSizeX = GetFloatFromField(field, "ScreenSizeX", -1);
    data->ScreenSizeY = GetFloatFromField(field, "ScreenSizeY", -1);
    data->NbCharX = GetIntFromField(field, "NbCharX", -1);
    data->Proportional = GetIntFromField(field, "Proportional", -1);
    data->SpaceSizeX = GetIntFromField(field, "SpaceSizeX", -1);
    zo_field_free(field);
    return 1;
}

WEUnicodeTextPtr WGUtils::CreateUnicodeFromString(const WEString &text)
{
    int32_t n = text.getsize();
    // One unit more than the text holds the closing zero, so an empty text still gives a valid
    // string. The handle returned takes over the array.
    unsigned short *units = new unsigned short[(size_t)n + 1];
    for (int32_t i = 0; i < n; i++)
        units[i] = (unsigned short)text.getchar(i);
    units[n] = 0;
    return WEAutoDeleteUnicodeTextContainer::CreatePtr(units);
}

float WGUtils::GetUnitSizeFromRealWidth(float pixels)
{
    // On a screen 640 pixels wide, 320 pixels are 128 units.
    return 256.0f * pixels / (float)zo_screen::getsizex();
}

float WGUtils::GetUnitSizeFromRealHeight(float pixels)
{
    return 256.0f * pixels / (float)zo_screen::getsizey();
}

zo_vector2d WGUtils::GetUnitSizeFromRealSize(const zo_vector2d &pixels)
{
    return {GetUnitSizeFromRealWidth(pixels.x), GetUnitSizeFromRealHeight(pixels.y)};
}

float WGUtils::rand()
{
    int32_t k = zo_sys::getsegmentrandom(0, 200000);
    // Dividing by one more than the upper bound keeps the result below 1: a k of 200000 gives
    // about 0.999995.
    return (float)k * (1.0f / 200001.0f);
}

int WGUtils::Rand(int low, int high)
{
    // Reversed bounds are not refused here as in the float version: Rand(5, 2) draws between 5 and
    // 2.
    float v = (float)low + (float)(high - low) * rand();
    return Round(v);
}

float WGUtils::Rand(float low, float high)
{
    // Reversed bounds give 0, which may lie outside both of them; equal bounds give low.
    if (low > high)
        return 0.0f;
    return low + (high - low) * rand();
}

float WGUtils::Scale(float a0, float a1, float b0, float b1, float x)
{
    // Maps a0..a1 onto b0..b1 without clamping: Scale(0, 10, 100, 200, 15) is 250. a0 and a1 must
    // differ, or the slope divides by zero.
    return b0 + (b1 - b0) / (a1 - a0) * (x - a0);
}

// The main loop's gate: 0 means skip this frame. Starting from a zero count, ten calls after an
// error return 0 and the eleventh passes.
int WGUtils::IsPassedEnoughFramedAfterAnError()
{
    if (WGWiiError::mExitError) {
        WGWiiError::mFrameCountAfterAnError++;
        zo_screen::flush();
        if (WGWiiError::mFrameCountAfterAnError <= k_recoveryframes)
            return 0;
        // Cleared together with the flag, so that the next error gets its full wait.
        WGWiiError::mFrameCountAfterAnError = 0;
        WGWiiError::mExitError = false;
    }
    // Runs on each call that passes, not just after an error; ResumeAllSounds itself acts only
    // when PauseAllSounds came before.
    WGSoundManager::getinstance()->ResumeAllSounds();
    return 1;
}
