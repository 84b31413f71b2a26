// Sprites: named rectangles of a texture picture, read from sprite set files, and the
// manager that keeps every loaded set for pictures, images, cursors and particles to
// find sprites by name. Sprites are data only; pictures draw them.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "framework/we_string.h"

class zo_base;

// Rectangles and positions in texture units: the texture's side spans 256 units
// whatever its size in pixels, so an extent in pixels is mTextureSize x extent / 256.
class WGSprite
{
public:
    static constexpr char source[] = "wg_sprite.h";

    WGSprite() {}

    char *GetName() { return mName.getstrbuffer(); }
    void SetName(const WEString &name) { mName = name; }
    float GetX() const { return mX; }
    void SetX(float x) { mX = x; }
    float GetY() const { return mY; }
    void SetY(float y) { mY = y; }
    float GetHeight() const { return mHeight; }
    void SetHeight(float h) { mHeight = h; }
    float GetWidth() const { return mWidth; }
    void SetWidth(float w) { mWidth = w; }
    char *GetTextureName() { return mTextureName.getstrbuffer(); }
    void SetTextureName(const WEString &name) { mTextureName = name; }
    char *GetSpriteSetName() { return mSpriteSetName.getstrbuffer(); }
    void SetSpriteSetName(WEString name) { mSpriteSetName = name; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    zo_string mName;
    float mX = 0.0f;
    float mY = 0.0f;
    float mHeight = 0.0f;
    float mWidth = 0.0f;
    zo_string mTextureName;

public:
    float mTextureSize = 0.0f; // the texture's side in pixels as the set file gives it
private:
    WEString mSpriteSetName;
};

// A set file's texture and its sprites, in file order; the set owns them.
class WGSpriteSet
{
public:
    static constexpr char source[] = "wg_sprite.h";

    WGSpriteSet();
    ~WGSpriteSet();
    WGSpriteSet(const WGSpriteSet &) = delete;
    WGSpriteSet &operator=(const WGSpriteSet &) = delete;

    // Reads the set file (keys SpriteCount, TextureSize, TextureName, Compressed,
    // SpriteName<n>, Sprite<n>). 1 once the file was read, 0 after the message
    // "File '<path>' not found." for a missing file.
    int LoadSpriteSet(char *path, zo_base *base);
    // The first sprite whose name equals name, ASCII letters compared without case.
    WGSprite *GetSprite(char *name);
    char *GetName() { return mName.getstrbuffer(); }
    char *GetTextureName() { return mTextureName.getstrbuffer(); }
    int32_t GetSpriteCount() const { return mSprites ? mSprites->getnbcell() : 0; }
    WGSprite *GetIndexedSprite(int32_t index);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    zo_string mName; // the path exactly as given to the load
    zo_string mTextureName;
    zo_xarraytemplate<WGSprite *> *mSprites;
};

class WGSpriteSetManager : public zo_singleton<WGSpriteSetManager>
{
public:
    WGSpriteSetManager();
    ~WGSpriteSetManager() override;

    // The set already loaded from exactly this path (byte for byte), else a new set
    // read from the file; null when the file is missing.
    WGSpriteSet *LoadSpriteSet(char *path, zo_base *base);
    // Searches the sets in load order: the first set holding the name wins.
    WGSprite *GetSprite(char *name);
    // The set whose name equals name exactly (at most 512 characters compared).
    WGSpriteSet *GetSpriteSet(char *name);
    // Destroys every set with its sprites; the manager stays usable.
    void ReleaseSpriteSets();
    int32_t GetSpriteSetCount() const { return mSets ? mSets->getnbcell() : 0; }

private:
    zo_xarraytemplate<WGSpriteSet *> *mSets;
};
