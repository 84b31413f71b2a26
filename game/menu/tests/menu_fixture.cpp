// The menu widget fixture's shared steps.
#include "game/menu/tests/menu_fixture.h"

#include "engine/classes/zo_sys.h"
#include "framework/wg_cursor.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"

namespace
{

// Filled by recordsound while it is the sound manager's observer, and emptied both by SetUp and by
// takeSounds.
std::vector<std::string> g_sounds;

void recordsound(const char *name)
{
    // A null name is kept as an empty string, since a std::string cannot be built from null and
    // the request still has to count.
    g_sounds.push_back(name ? name : "");
}

// Every sprite the leaf buttons and labels name, as data only.
const char k_sprites[] = "SpriteCount(\"8\")\nTextureSize(\"256\")\nTextureName(\"menu\")\n"
                         "SpriteName0(\"title_flowerleft\")\nSprite0(\"0,0,32,32\")\n"
                         "SpriteName1(\"title_flowerright\")\nSprite1(\"32,0,32,32\")\n"
                         "SpriteName2(\"btn_leafleft\")\nSprite2(\"0,64,64,32\")\n"
                         "SpriteName3(\"btn_leafleft_over\")\nSprite3(\"64,64,64,32\")\n"
                         "SpriteName4(\"btn_leafright\")\nSprite4(\"0,96,64,32\")\n"
                         "SpriteName5(\"btn_leafright_over\")\nSprite5(\"64,96,64,32\")\n"
                         "SpriteName6(\"btn_leafleft_press\")\nSprite6(\"128,64,64,32\")\n"
                         "SpriteName7(\"btn_leafleft_gray\")\nSprite7(\"192,64,64,32\")\n";

} // namespace

void MenuWidgetTest::SetUp()
{
    GameTest::SetUp();
    app.reset(new DizozeApp(WGApp::WithoutStartUp()));
    zo_sys::forcetimer(17.0f);
    driver.platform().addDiscFile("sets/menu.cfg", std::string(k_sprites));
    WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sets/menu.cfg", nullptr);
    // Emptied before the observer is set, so a test starts without names left over from the one
    // before.
    g_sounds.clear();
    WGSoundManager::mPlayObserver = &recordsound;
}

// Undoes SetUp in reverse: the observer goes first, so nothing asked for while the application is
// destroyed is recorded, and the application goes before the base fixture it was built on.
void MenuWidgetTest::TearDown()
{
    WGSoundManager::mPlayObserver = nullptr;
    app.reset();
    GameTest::TearDown();
}

void MenuWidgetTest::tick(int frames)
{
    // A count of zero or less runs no frame.
    for (int i = 0; i < frames; i++)
        app->UpdateTimers();
}

void MenuWidgetTest::pointAt(float x, float y)
{
    WGCursor::getinstance()->ForcePosition(zo_vector2d(x, y), 0);
}

std::vector<std::string> MenuWidgetTest::takeSounds()
{
    std::vector<std::string> out;
    // The swap leaves g_sounds empty, so a second call with no sound in between returns an empty
    // list.
    out.swap(g_sounds);
    return out;
}
