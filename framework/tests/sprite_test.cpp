// Sprite set files and the set manager: numbering, scale, names, the first set winning,
// one read per exact path, missing files and counts past the keys.
#include "framework/tests/framework_fixture.h"

#include "framework/wg_sprite.h"

namespace
{

// Fixture over the shared set manager. Tests compare its set count with fixed numbers, so it has
// to be empty when each one begins.
class Sprites : public FrameworkTest
{
protected:
    WGSpriteSetManager *sets() { return WGSpriteSetManager::getinstance(); }
    // Loads through the manager without a base, so sprites are read but no texture is looked up.
    // The cast is there because the call takes a plain char pointer.
    WGSpriteSet *load(const char *path) { return sets()->LoadSpriteSet((char *)path, nullptr); }
};

TEST_F(Sprites, EntriesKeepTheirNumbersAndScaleToTextureUnits)
{
    addFixture("sprites/hud.cfg");
    // Emptied first, so that a line left by earlier work is not taken for a report from this load.
    zotest::consoleLines().clear();
    WGSpriteSet *set = load("sprites/hud.cfg");
    ASSERT_NE(set, nullptr);
    // no base: the texture is not looked for, and nothing is reported
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();
    EXPECT_STREQ(set->GetName(), "sprites/hud.cfg");
    EXPECT_STREQ(set->GetTextureName(), "hud");
    // entry 1 has no name: two sprites, from entries 0 and 2
    ASSERT_EQ(set->GetSpriteCount(), 2);
    WGSprite *button = set->GetIndexedSprite(0);
    // Indexes count the sprites kept, not the numbers in the file, so index 1 holds entry 2.
    WGSprite *gauge = set->GetIndexedSprite(1);
    EXPECT_STREQ(button->GetName(), "BUTTON");
    EXPECT_STREQ(gauge->GetName(), "Gauge");
    // 256 / 512 of the pixel values
    EXPECT_EQ(button->GetX(), 64.0f);
    EXPECT_EQ(button->GetY(), 32.0f);
    EXPECT_EQ(button->GetWidth(), 16.0f);
    EXPECT_EQ(button->GetHeight(), 8.0f);
    // The sprite keeps the texture size from the file although its coordinates are already scaled:
    // an x of 64 stands for 128 pixels, as 128 * 256 / 512 is 64.
    EXPECT_EQ(button->mTextureSize, 512.0f);
    EXPECT_EQ(gauge->GetWidth(), 128.0f);
    EXPECT_STREQ(button->GetTextureName(), "hud");
    EXPECT_STREQ(button->GetSpriteSetName(), "sprites/hud.cfg");
}

TEST_F(Sprites, WithoutTextureSizeCoordinatesStayAsGiven)
{
    addDiscFile("plain.cfg", "SpriteCount(\"1\")\nSpriteName0(\"a\")\nSprite0(\"128,64,32,16\")\n");
    WGSpriteSet *set = load("plain.cfg");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetSpriteCount(), 1);
    WGSprite *s = set->GetIndexedSprite(0);
    EXPECT_EQ(s->GetX(), 128.0f);
    EXPECT_EQ(s->GetY(), 64.0f);
    EXPECT_EQ(s->GetWidth(), 32.0f);
    EXPECT_EQ(s->GetHeight(), 16.0f);
    // A size of 0 stands for none given, and the scaling is then left out instead of being worked
    // out from 0.
    EXPECT_EQ(s->mTextureSize, 0.0f);
}

TEST_F(Sprites, ShortRectanglesReadTheWholeValueForMissingElements)
{
    // The first entry has a rectangle of one number and the second has a name but no rectangle at
    // all.
    addDiscFile("short.cfg", "SpriteCount(\"2\")\nSpriteName0(\"one\")\nSprite0(\"7\")\n"
                             "SpriteName1(\"none\")\n");
    WGSpriteSet *set = load("short.cfg");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetSpriteCount(), 2);
    WGSprite *one = set->GetIndexedSprite(0);
    EXPECT_EQ(one->GetX(), 7.0f);
    // With no commas to split at, each of the four elements falls back to the whole value, 7, and
    // not to 0.
    EXPECT_EQ(one->GetHeight(), 7.0f);
    WGSprite *none = set->GetIndexedSprite(1);
    // Without a rectangle key the sprite is still kept, with zeros. It is a missing name that
    // drops an entry, not a missing rectangle.
    EXPECT_EQ(none->GetX(), 0.0f);
    EXPECT_EQ(none->GetWidth(), 0.0f);
}

TEST_F(Sprites, NamesFindSpritesWithoutCaseAndTheFirstSetWins)
{
    addFixture("sprites/hud.cfg");
    // Has the same name as a sprite of the first set, in other capitals, so both sets could answer
    // the search.
    addDiscFile("other.cfg", "SpriteCount(\"1\")\nSpriteName0(\"button\")\nSprite0(\"1,1,1,1\")\n");
    WGSpriteSet *first = load("sprites/hud.cfg");
    WGSpriteSet *second = load("other.cfg");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    struct Case {
        const char *name;
        WGSprite *expected;
    };
    // The cases cover a name in other capitals, a beginning of a name, which must not match, and
    // an empty name, which finds nothing.
    const Case cases[] = {
        {"button", first->GetIndexedSprite(0)},
        {"BuTtOn", first->GetIndexedSprite(0)},
        {"GAUGE", first->GetIndexedSprite(1)},
        {"gaug", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sets()->GetSprite((char *)c.name), c.expected) << c.name;
    // The manager's search hides this sprite behind the first set's, but asking the second set
    // itself still finds it.
    EXPECT_EQ(second->GetSprite((char *)"BUTTON"), second->GetIndexedSprite(0));
}

TEST_F(Sprites, AnExactPathIsReadOnceAndAnotherSpellingAgain)
{
    addDiscFile("sets/a.cfg", "SpriteCount(\"1\")\nSpriteName0(\"old\")\n");
    WGSpriteSet *set = load("sets/a.cfg");
    ASSERT_NE(set, nullptr);
    // the file changes: the same path gives the set already read
    addDiscFile("sets/a.cfg", "SpriteCount(\"1\")\nSpriteName0(\"new\")\n");
    // The same pointer comes back, so pointers to a set and its sprites stay good when its path is
    // loaded again.
    EXPECT_EQ(load("sets/a.cfg"), set);
    EXPECT_NE(set->GetSprite((char *)"old"), nullptr);
    EXPECT_EQ(sets()->GetSpriteSetCount(), 1);
    // the disc finds the file under other capitals, and it is read again
    WGSpriteSet *again = load("SETS/a.cfg");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, set);
    // Finding the new name shows that the disc was read this time, while the set under the first
    // path still holds the old contents.
    EXPECT_NE(again->GetSprite((char *)"new"), nullptr);
    EXPECT_EQ(sets()->GetSpriteSetCount(), 2);
    EXPECT_EQ(sets()->GetSpriteSet((char *)"sets/a.cfg"), set);
    EXPECT_EQ(sets()->GetSpriteSet((char *)"SETS/a.cfg"), again);
    // The set search compares paths exactly and does not go to the disc, so a spelling that was
    // never loaded gives null even though the file could be found under it.
    EXPECT_EQ(sets()->GetSpriteSet((char *)"Sets/a.cfg"), nullptr);
}

TEST_F(Sprites, AMissingFileIsReportedAndKeepsNoSet)
{
    zotest::consoleLines().clear();
    EXPECT_EQ(load("sprites/gone.cfg"), nullptr);
    EXPECT_TRUE(zotest::consoleSaw("File 'sprites/gone.cfg' not found.")) << zotest::consoleText();
    EXPECT_EQ(sets()->GetSpriteSetCount(), 0);
    WGSpriteSet alone;
    // A set loaded directly reports failure as 0. Through the manager the same failure gives a
    // null pointer, and no empty set is left behind.
    EXPECT_EQ(alone.LoadSpriteSet((char *)"sprites/gone.cfg", nullptr), 0);
}

TEST_F(Sprites, ACountPastTheKeysReadsTheEntriesPresent)
{
    // The count is far beyond the two entries present, so the load has to end by the keys it finds
    // and cannot reserve room or loop by the count alone.
    addDiscFile("big.cfg", "SpriteCount(\"2000000000\")\nSpriteName0(\"a\")\nSprite0(\"1,2,3,4\")\n"
                           "SpriteName1(\"b\")\n");
    WGSpriteSet *set = load("big.cfg");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSpriteCount(), 2);
    addDiscFile("negative.cfg", "SpriteCount(\"-5\")\nSpriteName0(\"a\")\n");
    // A negative count is not a failed load: the set is kept and can be found by its path, but it
    // has no sprites, although entry 0 has a name.
    ASSERT_NE(load("negative.cfg"), nullptr);
    EXPECT_EQ(sets()->GetSpriteSet((char *)"negative.cfg")->GetSpriteCount(), 0);
}

TEST_F(Sprites, ReleasingEmptiesTheManagerAndItStaysUsable)
{
    addFixture("sprites/hud.cfg");
    ASSERT_NE(load("sprites/hud.cfg"), nullptr);
    sets()->ReleaseSpriteSets();
    EXPECT_EQ(sets()->GetSpriteSetCount(), 0);
    EXPECT_EQ(sets()->GetSprite((char *)"button"), nullptr);
    // The path was loaded before the release, so this also shows that the manager does not
    // remember it and reads the file afresh.
    ASSERT_NE(load("sprites/hud.cfg"), nullptr);
    EXPECT_NE(sets()->GetSprite((char *)"button"), nullptr);
}

} // namespace
