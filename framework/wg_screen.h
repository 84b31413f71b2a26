// Screens: named sets of widgets shown or hidden as a whole, which turn the cursors'
// movement and the A button into the widgets' enter, exit, press and release; and the
// screen manager, the interface layer's frame hook (cursors, 2D particles, the current
// screen), which also builds screens from screen configuration files.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "framework/we_string.h"

class WGWidget;

struct WGScreenDesc {
    zo_string name;
    zo_string texts[4]; // carried, not read by the screen
};

class WGScreen
{
public:
    static constexpr char source[] = "wg_screen.h";
    static constexpr int kTrackedCursors = 2;

    WGScreen() {}
    // Deletes its widgets and leaves the manager.
    virtual ~WGScreen();
    WGScreen(const WGScreen &) = delete;
    WGScreen &operator=(const WGScreen &) = delete;

    // Joins the manager (made when needed) as its current screen. 1.
    virtual int Create(WGScreenDesc *desc);
    // Every widget's Render in order, stopping at the first that does not answer 1.
    virtual int Render();
    // The manager's current screen becomes the first screen of this name.
    virtual int Display();
    // Stops the widgets' timers and sends exit to those under cursor 0.
    virtual int Hide();
    virtual int IsDisplayed() { return mDisplayed; }
    virtual void Update() { UpdateWidgets(); }
    virtual void DisplayAllWidgets(int visible);
    virtual void SetInitialPosition();
    virtual void SetInitialDimension();
    virtual WGWidget *GetWidgetByName(const char *name);

    // 0 without a list or when the widget is already in it. The screen then owns it.
    int AddWidget(WGWidget *widget);
    // The widget is not deleted.
    int RemoveWidget(WGWidget *widget);
    char *GetName() { return mName.getstrbuffer(); }
    int GetWidgetCount() const { return mCreated ? (int)mWidgets.size() : 0; }
    WGWidget *GetWidget(int index) const;
    WGWidget *GetHoveredWidget(int cursor) const;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    void UpdateWidgets();

    zo_string mName;
    zo_string mTexts[4];
    bool mCreated = false;
    std::vector<WGWidget *> mWidgets;
    int32_t mDisplayed = 0;
    WGWidget *mHovered[kTrackedCursors] = {nullptr, nullptr};
};

class WGScreenManager : public zo_singleton<WGScreenManager>
{
public:
    // Makes the sprite set manager when there is none.
    WGScreenManager();
    // Deletes every screen and the sprite set manager.
    ~WGScreenManager() override;

    // Adds a screen once.
    int AddScreen(WGScreen *screen);
    // The first screen of exactly this name, or null.
    WGScreen *GetScreen(const WEString &name);
    void RemoveScreenFromArray(WGScreen *screen);
    // A screen built from a screen configuration file, not displayed; null when the
    // file cannot be read.
    WGScreen *CreateOneScreenFromCFG(const char *path);
    // The cursors, then the current screen when displayed.
    void Update();
    // The cursors, the 2D particles, then the current screen: 1 when it was drawn.
    int Render();
    WGScreen *GetCurrentScreen() const { return mCurrent; }
    void SetCurrentScreen(WGScreen *screen) { mCurrent = screen; }
    int GetScreenCount() const { return (int)mScreens.size(); }

private:
    WGScreen *mCurrent = nullptr;
    std::vector<WGScreen *> mScreens;
};
