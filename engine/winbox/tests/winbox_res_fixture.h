// Fixture of the resource tests: the toolkit's fixture with one framed window at a
// known place and helpers to read its content picture and click into its content.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/tests/winbox_core_fixture.h"
#include "tests/support/zo_testinput.h"

class WinboxResTest : public WinboxTest
{
protected:
    static constexpr int32_t kWindowX = 100, kWindowY = 50;

    void SetUp() override
    {
        WinboxTest::SetUp();
        zo_mouse_resetclipping(); // the pointer may go anywhere on the screen
        fill(0x1234);
        zo_tbitmap *content =
            zo_winbox_windowcreatebitmap("content", 150, 100, nullptr, zo_winbox_getcolor1(),
                                         zo_winbox_getcolor2(), zo_winbox_getcolor3());
        m_window = zo_winbox_windowcreate("Resources", content, nullptr, 0, kWindowX, kWindowY);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        zo_winbox_windowkill(m_window);
        WinboxTest::TearDown();
    }

    // Content origin on the screen.
    int32_t cx() const { return m_window->x + m_window->headsizex; }
    int32_t cy() const { return m_window->y + m_window->headsizey; }
    // A pixel of the content picture as its raw 16-bit value.
    int32_t content(int32_t x, int32_t y) const
    {
        return zo_bitmap_getrawpixel(m_window->bitmap, x, y) & 0xFFFF;
    }
    std::vector<int32_t> contentPixels() const
    {
        std::vector<int32_t> v;
        for (int32_t y = 0; y < m_window->sizey; y++)
            for (int32_t x = 0; x < m_window->sizex; x++)
                v.push_back(content(x, y));
        return v;
    }
    zo_twbressource *res(const char *name) const
    {
        for (int32_t i = 0; i < m_window->nbressource; i++)
            if (zo_str_cmpcase(m_window->ressource[i].name, name) == 0)
                return &m_window->ressource[i];
        return nullptr;
    }
    // Queues a left click at a content position, the button resting up after it.
    void clickContent(int32_t px, int32_t py) const
    {
        zotest::inputClick(cx() + px, cy() + py);
        zotest::inputWait(1);
    }
    // One modal window test; answers its result with the content position it gave.
    int32_t test(int32_t *px = nullptr, int32_t *py = nullptr)
    {
        int32_t x = -1, y = -1;
        int32_t r = zo_winbox_windowtest(m_window, &x, &y);
        if (px)
            *px = x;
        if (py)
            *py = y;
        return r;
    }

    zo_twbwindow *m_window = nullptr;
};
