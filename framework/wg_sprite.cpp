// Sprite set files and the set manager.
#include "framework/wg_sprite.h"

#include <cstring>

#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_file.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_utils.h"

namespace
{

// Set names are compared over at most this many characters.
const size_t k_setnamecompare = 512;

} // namespace

// Being noexcept, this lets a new expression yield null without running the constructor when the
// allocator has no block, so the loaders below test the result of new.
void *WGSprite::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGSprite::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

void *WGSpriteSet::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGSpriteSet::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

WGSpriteSet::WGSpriteSet() : mSprites(zo_xarraytemplate<WGSprite *>::newarray()) {}

// The cells hold bare pointers, so the sprites are deleted first and the array that lists them is
// freed afterwards.
WGSpriteSet::~WGSpriteSet()
{
    if (!mSprites)
        return;
    for (int32_t i = 0; i < mSprites->getnbcell(); i++)
        delete GetIndexedSprite(i);
    mSprites->free();
    mSprites = nullptr;
}

// Null stands for an index outside 0..count-1 as well as for a missing array, so callers can pass
// an unchecked index.
WGSprite *WGSpriteSet::GetIndexedSprite(int32_t index)
{
    if (!mSprites || index < 0 || index >= mSprites->getnbcell())
        return nullptr;
    return *static_cast<WGSprite **>(mSprites->getcell(index, 0));
}

// Copies the field's values into new sprites, then asks for the texture. The result tells whether
// the set file was read: a picture that fails to load shows a message and still gives 1.
int WGSpriteSet::LoadSpriteSet(char *path, zo_base *base)
{
    mName = path ? path : "";
    // CreateFieldFromFile shows "File '<path>' not found." for a missing file
    zo_tfield *field = WGUtils::CreateFieldFromFile(path);
    if (!field)
        return 0;
    // GetCountFromField keeps this between 0 and the number of keys in the file, so a wrong
    // SpriteCount cannot make the loop run far past the entries.
    int32_t count = WGUtils::GetCountFromField(field, "SpriteCount");
    float texturesize = WGUtils::GetFloatFromField(field, "TextureSize", -1);
    const char *texture = WGUtils::GetStringFromField(field, "TextureName");
    mTextureName = texture ? texture : "";
    const int compressed = WGUtils::GetIntFromField(field, "Compressed", -1);
    // Converts the file's pixels to units of 256 per texture side. With a TextureSize of 512 the
    // scale is 0.5, so a sprite at pixel 128 is stored at 64. Zero is caught because it would
    // divide by zero.
    float scale = texturesize == 0.0f ? 1.0f : 256.0f / texturesize;

    for (int32_t n = 0; n < count; n++) {
        zo_string namekey("SpriteName");
        namekey.appenddec(n);
        const char *name = WGUtils::GetStringFromField(field, namekey.getstrbuffer());
        // an entry without a name is skipped; later entries keep their numbers
        if (!name || !*name)
            continue;
        zo_string key("Sprite");
        key.appenddec(n);
        WGSprite *sprite = new WGSprite;
        // Out of memory ends the loop but keeps the sprites read so far.
        if (!sprite)
            break;
        sprite->SetSpriteSetName(WEString(mName));
        sprite->SetName(WEString(name));
        sprite->SetTextureName(WEString(mTextureName));
        sprite->SetX(WGUtils::GetFloatFromField(field, key.getstrbuffer(), 0) * scale);
        sprite->SetY(WGUtils::GetFloatFromField(field, key.getstrbuffer(), 1) * scale);
        sprite->SetWidth(WGUtils::GetFloatFromField(field, key.getstrbuffer(), 2) * scale);
        sprite->SetHeight(WGUtils::GetFloatFromField(field, key.getstrbuffer(), 3) * scale);
        sprite->mTextureSize = texturesize;
        // The array takes ownership once the pointer is in a cell. Without a cell nothing else
        // would hold the sprite, so it is deleted here.
        if (void *cell = mSprites ? mSprites->insertcellend() : nullptr)
            *static_cast<WGSprite **>(cell) = sprite;
        else
            delete sprite;
    }
    // The field is needed up to the last sprite, as the keys are looked up inside the loop.
    zo_field_free(field);
    // the texture goes into the base's pictures; without a base the sprites are data only
    if (base) {
        // A TextureName of "menu" asks for "bitmaps/menu.kvx".
        zo_string picture("bitmaps/");
        picture.append(mTextureName.getstrbuffer());
        picture.append(".kvx");
        if (!WGUtils::LoadBitmap(picture.getstrbuffer(), base, compressed)) {
            zo_string message(mName);
            message.append("Bitmap not loaded.\n -> Check config file");
            zo_driver::messagebox(message.getstrbuffer());
        }
    }
    return 1;
}

WGSprite *WGSpriteSet::GetSprite(char *name)
{
    if (!mSprites || !name)
        return nullptr;
    for (int32_t i = 0; i < mSprites->getnbcell(); i++) {
        WGSprite *sprite = GetIndexedSprite(i);
        if (zo_str_cmpcase(sprite->GetName(), name) == 0)
            return sprite;
    }
    return nullptr;
}

WGSpriteSetManager::WGSpriteSetManager() : mSets(zo_xarraytemplate<WGSpriteSet *>::newarray()) {}

WGSpriteSetManager::~WGSpriteSetManager()
{
    // Needs the array to walk the sets, so it has to run before the array is freed.
    ReleaseSpriteSets();
    if (mSets)
        mSets->free();
    mSets = nullptr;
}

WGSpriteSet *WGSpriteSetManager::GetSpriteSet(char *name)
{
    if (!name)
        return nullptr;
    // The count is 0 while mSets is null, which keeps getcell from being called on a missing
    // array.
    for (int32_t i = 0; i < GetSpriteSetCount(); i++) {
        WGSpriteSet *set = *static_cast<WGSpriteSet **>(mSets->getcell(i, 0));
        if (std::strncmp(set->GetName(), name, k_setnamecompare) == 0)
            return set;
    }
    return nullptr;
}

WGSpriteSet *WGSpriteSetManager::LoadSpriteSet(char *path, zo_base *base)
{
    // The path serves as the set's name, so a second load finds the first one. The base plays no
    // part then: the picture is not asked for again.
    if (WGSpriteSet *loaded = GetSpriteSet(path))
        return loaded;
    WGSpriteSet *set = new WGSpriteSet;
    if (!set)
        return nullptr;
    void *cell = nullptr;
    // The cell is requested after the load has succeeded, so a failed file leaves no empty cell in
    // the list. Deleting the set also destroys the sprites it had read.
    if (set->LoadSpriteSet(path, base) != 1 || !mSets || !(cell = mSets->insertcellend())) {
        delete set;
        return nullptr;
    }
    *static_cast<WGSpriteSet **>(cell) = set;
    return set;
}

WGSprite *WGSpriteSetManager::GetSprite(char *name)
{
    for (int32_t i = 0; i < GetSpriteSetCount(); i++) {
        WGSpriteSet *set = *static_cast<WGSpriteSet **>(mSets->getcell(i, 0));
        if (WGSprite *sprite = set->GetSprite(name))
            return sprite;
    }
    return nullptr;
}

// Pointers handed out earlier by GetSprite and GetSpriteSet dangle after this call, so their
// holders must drop them first.
void WGSpriteSetManager::ReleaseSpriteSets()
{
    if (!mSets)
        return;
    for (int32_t i = 0; i < mSets->getnbcell(); i++)
        delete *static_cast<WGSpriteSet **>(mSets->getcell(i, 0));
    mSets->deleteall();
}
