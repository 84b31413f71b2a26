// The text editor window driven headless through scripted keys and pointer: typing and
// the block keys, the start-up cursor carried to the next document, list mode's click,
// and the plug-in hook that replaces the window.
#include "tools/desktop/tests/texted_fixture.h"

#include <algorithm>

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"

namespace
{

constexpr int32_t kX = 8, kY = 8;

// Screen position of the first character cell of an editor window opened at (kX, kY):
// the content origin plus the "Editor" box at (2, 10) units plus 3 pixels.
void textorigin(int32_t *x, int32_t *y)
{
    zo_twbwindow *probe = zo_winbox_windowcreate(
        "probe", zo_winbox_windowcreatebitmap("probe", 60, 30, nullptr, 0, 0, 0), nullptr, 0, kX,
        kY);
    ASSERT_NE(probe, nullptr);
    *x = kX + zo_winbox_windowgetheadsizex(probe) + 4 + 3;
    *y = kY + zo_winbox_windowgetheadsizey(probe) + 20 + 3;
    zo_winbox_windowkill(probe);
}

struct HookCall {
    int32_t count;
    std::string title;
    void *document;
    int32_t values[5];
} g_hook;
zo_ttexteditor *g_hookanswer;

int32_t editorHook()
{
    g_hook.count++;
    g_hook.title = (const char *)zo_plugin_callbackgetvoidparameter(0);
    g_hook.document = zo_plugin_callbackgetvoidparameter(1);
    for (int32_t i = 0; i < 5; i++)
        g_hook.values[i] = zo_plugin_callbackgetintparameter(2 + i);
    zo_plugin_callbacksetvoidparameter(1, g_hookanswer);
    return 7;
}

} // namespace

// The stand-in's typed-key stream carries the codes 1, 2, 3, 4, 8, 13, 19, 20, 27 and
// 32..127; the other keys are exercised on the editing core.
TEST_F(TextedTest, TypedLinesAndEditingKeysThroughTheWindow)
{
    zo_ttexteditor *d = makedoc({});
    zotest::inputText("one");
    zotest::inputTypeKey(ZO_TEXTED_KEYENTER);
    zotest::inputText("twoo");
    zotest::inputTypeKey(ZO_TEXTED_KEYBACKSPACE);
    zotest::inputTypeKey(ZO_TEXTED_KEYENTER);
    zotest::inputText("three");
    // Home, Delete, then overwrite mode types over the next two characters
    for (int32_t k :
         std::vector<int32_t>{ZO_TEXTED_KEYHOME, ZO_TEXTED_KEYDELETE, ZO_TEXTED_KEYINSERT, 'T', 'H',
                              ZO_TEXTED_KEYEND, ZO_TEXTED_KEYLEFT})
        zotest::inputTypeKey(k);
    EXPECT_EQ(zo_winbox_texteditor("Text", &d, -1, -1, -1, -1, 0), 0);
    EXPECT_EQ(d->level, 2) << "handed back packed";
    EXPECT_EQ(linesof(d), (Lines{"one", "two", "THee"}));
    int32_t c = -1, l = -1;
    zo_winbox_texteditorgetstartupcursor(&c, &l);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(l, 2);
    zo_winbox_texteditorfree(d);
}

TEST_F(TextedTest, TheNextEditorStartsAtThePreviousCursorClampedToItsDocument)
{
    zo_winbox_texteditorsetstartupcursor(30, 10);
    zo_ttexteditor *d = makedoc({"ab", "cdef", "g"});
    zotest::inputWait(40); // the scrollers glide from the top to the cursor
    zo_winbox_texteditor("Text", &d, -1, -1, -1, -1, 0);
    int32_t c = -1, l = -1;
    zo_winbox_texteditorgetstartupcursor(&c, &l);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(c, 1);
    zo_winbox_texteditorfree(d);

    // a new empty document shows line 1, column 1, insert mode
    open({});
    char status[512];
    zo_texted_status(&e, status);
    EXPECT_STREQ(status, "Line: 1 Col: 1 INS");
    EXPECT_EQ(text(), (Lines{""})) << "a document without lines gets one empty line";
}

TEST_F(TextedTest, ListModeClickOnTheThirdShownLineAnswersOne)
{
    Lines lines;
    for (int32_t i = 0; i < 30; i++)
        lines.push_back("entry " + std::to_string(i));
    zo_ttexteditor *d = makedoc(lines);
    int32_t x = 0, y = 0;
    textorigin(&x, &y);
    zotest::inputMove(x + 20, y + 2 * 12 + 5);
    zotest::inputWait(3);
    zotest::inputClick(x + 20, y + 2 * 12 + 5);
    zotest::inputWait(3);
    EXPECT_EQ(zo_winbox_texteditor("List", &d, kX, kY, 48, -1, 2), 1);
    int32_t c = -1, l = -1;
    zo_winbox_texteditorgetstartupcursor(&c, &l);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(linesof(d), lines) << "list mode is read-only";
    zo_winbox_texteditorfree(d);
}

TEST_F(TextedTest, TheHookReplacesTheWindowAndANullDocumentAnswersAtOnce)
{
    g_hook = HookCall{};
    zo_ttexteditor *mine = makedoc({"mine"});
    g_hookanswer = makedoc({"theirs"});
    zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&editorHook);
    zo_ttexteditor *d = mine;
    EXPECT_EQ(zo_winbox_texteditor("Hooked", &d, 1, 2, 3, 4, 5), 7);
    EXPECT_EQ(g_hook.count, 1);
    EXPECT_EQ(g_hook.title, "Hooked");
    EXPECT_EQ(g_hook.document, mine);
    EXPECT_EQ(std::vector<int32_t>(g_hook.values, g_hook.values + 5),
              (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(d, g_hookanswer) << "the hook's document comes back";
    EXPECT_EQ(zotest::inputPending(), 0);
    zo_plugin_callbackdeletefunction("zo_winbox_texteditorcb", (zo_tfunction)&editorHook);
    zo_winbox_texteditorfree(mine);
    zo_winbox_texteditorfree(g_hookanswer);

    ptr_twinbox->texteditorscroll[0] = ptr_twinbox->texteditorscroll[1] = 9;
    zo_ttexteditor *none = nullptr;
    EXPECT_EQ(zo_winbox_texteditor("None", &none, -1, -1, -1, -1, 0), 0);
    EXPECT_EQ(zo_winbox_texteditor("None", nullptr, -1, -1, -1, -1, 0), 0);
    EXPECT_EQ(ptr_twinbox->texteditorscroll[0], 0);
    EXPECT_EQ(ptr_twinbox->texteditorscroll[1], 0);
}

TEST_F(TextedTest, TheScriptBindingWritesTheDocumentBack)
{
    zo_plugin_callbackfree();
    zo_winbox_ginstall(nullptr);
    g_hook = HookCall{};
    g_hookanswer = makedoc({"theirs"});
    zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&editorHook);
    zo_ttexteditor *mine = makedoc({"mine"});
    EXPECT_EQ(zotest::callInt("zo_winbox_texteditor", {"T", mine, -1, -1, -1, -1, 0}), 7);
    EXPECT_EQ(g_hook.document, (void *)mine);
    EXPECT_EQ(zotest::slotVoid(1), (void *)g_hookanswer) << "the document argument is set";
    zo_plugin_callbackdeletefunction("zo_winbox_texteditorcb", (zo_tfunction)&editorHook);
    zo_winbox_texteditorfree(mine);
    zo_winbox_texteditorfree(g_hookanswer);
}

// One redraw: text ink in a line's cells, the block's cells on theme colour 0, nothing
// in the cells of an empty line.
TEST_F(TextedTest, RedrawShowsTheTextAndTheBlock)
{
    open({"abc", "defgh", ""}, 4, 1);
    char status[512] = "";
    e.window = zo_texted_createwindow(&e, "Draw", kX, kY, status);
    ASSERT_NE(e.window, nullptr);
    block(1, 1);
    e.blink = ZO_TEXTED_BLINKSHOWN; // the cursor hidden
    zo_texted_draw(&e);
    int32_t x = 0, y = 0;
    textorigin(&x, &y);
    auto distinct = [&](int32_t column, int32_t row) {
        std::vector<int32_t> seen;
        for (int32_t j = 0; j < 12; j++)
            for (int32_t i = 0; i < 8; i++) {
                int32_t r, g, b;
                zo_screen_getpixel(x + column * 8 + i, y + row * 12 + j, &r, &g, &b);
                const int32_t c = r << 16 | g << 8 | b;
                if (std::find(seen.begin(), seen.end(), c) == seen.end())
                    seen.push_back(c);
            }
        return seen;
    };
    EXPECT_GE(distinct(0, 0).size(), 2u) << "'a' leaves ink on its cell";
    EXPECT_EQ(distinct(0, 2).size(), 1u) << "an empty line's cell is one colour";
    // the block's first cell ('e'): its corner on theme colour 0
    int32_t r, g, b;
    zo_screen_getpixel(x + 1 * 8, y + 12, &r, &g, &b);
    const zo_twinboxcolor &c0 = ptr_twinbox->color[0];
    EXPECT_EQ((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3), c0.value & 0xFFFF);
    zo_winbox_windowkill(e.window);
    e.window = nullptr;
}
