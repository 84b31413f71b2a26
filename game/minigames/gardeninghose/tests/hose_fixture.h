// Fixture of the hose game's tests: the game fixture with the hose sprites loaded as
// data (64 x 64 pixels each, so pictures centre and turn), a running framework game so
// pictures find their material, and a hose game whose sizes and route templates the
// tests set directly: 5 x 5 cells of 20 x 20 screen units, templates in a 64-unit square.
#pragma once

#include <string>
#include <vector>

#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "game/core/tests/game_fixture.h"
#include "game/core/uimanager.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tileplayground.h"

class HoseTest : public GameTest
{
protected:
    static constexpr float kCell = 20.0f;
    static constexpr int kPath = 64;
    static constexpr int kDot = 8;

    WGMiniGame *host = nullptr;
    MiniGameDizozeingHose *game = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        static const char *const sprites[] = {
            "StraightTile", "StraightEmpty", "StraightFull",  "CornerTile",
            "CornerEmpty",  "CornerFull",    "CrossTile",     "DoubleCornerTile",
            "StartTile",    "FinishTile",    "SprinklerTile", "WaterDot",
            "WaterDotHalf", "HighlightP1",   "HighlightP2",   "Shadow"};
        std::string set = "SpriteCount(\"" + std::to_string(sizeof sprites / sizeof *sprites) +
                          "\")\nTextureSize(\"256\")\nTextureName(\"hose\")\n";
        for (size_t i = 0; i < sizeof sprites / sizeof *sprites; i++)
            set += "SpriteName" + std::to_string(i) + "(\"" + sprites[i] + "\")\nSprite" +
                   std::to_string(i) + "(\"0,0,64,64\")\n";
        driver.platform().addDiscFile("sprites/hose.cfg", set);
        host = new WGMiniGame;
        WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)"sprites/hose.cfg", nullptr);
        game = new MiniGameDizozeingHose(MiniGameMode::eSinglePlayer, 0);
        game->mRows = 5;
        game->mColumns = 5;
        game->mCellSize = zo_vector2d(kCell, kCell);
        game->mScale = 1.0f;
        game->mPathSize = kPath;
        game->mDotSize = kDot;
        // straight: left middle to right middle, 5 points; corner: top middle to left
        // middle through the centre, 5 points; half: 3 points
        for (int i = 0; i < 5; i++)
            game->mStraightTemplate.push_back(new zo_vector2d(16.0f * i, 32.0f));
        for (zo_vector2d p : {zo_vector2d(32, 0), zo_vector2d(32, 16), zo_vector2d(32, 32),
                              zo_vector2d(16, 32), zo_vector2d(0, 32)})
            game->mCornerTemplate.push_back(new zo_vector2d(p));
        for (int i = 0; i < 3; i++)
            game->mStraightHalfTemplate.push_back(new zo_vector2d(16.0f * i, 32.0f));
    }

    void TearDown() override
    {
        delete game;
        if (UIManager *hud = UIManager::getexistinginstance())
            hud->Clear();
        delete UIManager::getexistinginstance();
        delete host;
        GameTest::TearDown();
    }

    // A map file of the game's folder from "r_c" -> "code,orientation" entries.
    void addMap(const std::string &name,
                const std::vector<std::pair<std::string, std::string>> &cells) const
    {
        std::string text;
        for (const auto &c : cells)
            text += c.first + "(\"" + c.second + "\")\n";
        driver.platform().addDiscFile("config/MiniGame/DizozeingHose/" + name, text);
    }

    // A tile of the kind at the top-left corner (40, 60), orientation applied, sized
    // and centred as the playground does it.
    Tile *makeTile(int code, int orientation, TilePlayground *owner = nullptr) const
    {
        const zo_vector2d size(kCell, kCell);
        Tile *t = nullptr;
        switch (code) {
        case Tile::eStraight:
            t = new StraightTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mStraightTemplate;
            break;
        case Tile::eCross:
            t = new CrossTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mStraightTemplate;
            break;
        case Tile::eCorner:
            t = new CornerTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mCornerTemplate;
            break;
        case Tile::eDoubleCorner:
            t = new DoubleCornerTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mCornerTemplate;
            break;
        case Tile::eStart:
            t = new StartTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mStraightHalfTemplate;
            break;
        case Tile::eFinish:
            t = new FinishTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mStraightHalfTemplate;
            break;
        case Tile::eSprinkler:
            t = new SprinklerTile(size, owner, 1.0f, 40.0f, 60.0f);
            t->mRouteTemplate = &game->mStraightTemplate;
            break;
        default:
            t = new EmptyTile(size, owner, 1.0f, 40.0f, 60.0f);
            break;
        }
        t->SetOrientation(Tile::EOrientation(orientation));
        t->mDotHalfSize = 0.5f * kDot;
        t->SetCenterPosition(50.0f, 70.0f);
        t->mPathSize = kPath;
        t->mPathHalfSize = 0.5f * kPath;
        return t;
    }

    // The open gates as a string of gate numbers, "13" for right and left.
    static std::string openGates(const Tile &t)
    {
        std::string s;
        for (int g = 0; g < 4; g++)
            if (t.mGates[g].open)
                s += char('0' + g);
        return s;
    }
    static std::string outputGates(const Tile &t)
    {
        std::string s;
        for (int g = 0; g < 4; g++)
            if (t.mGates[g].output)
                s += char('0' + g);
        return s;
    }
};
