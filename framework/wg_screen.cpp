// Screens: widget tracking under the cursors, showing and hiding, and the screen
// manager with its configuration file loader.
#include "framework/wg_screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "framework/we_particle2d.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "framework/wg_widget.h"

// Runs the 2D interface: a screen owns a list of widgets, and the manager lists the created
// screens but updates and draws just the current one, and only while it is displayed. On each
// update the manager moves the cursors, then the screen updates its widgets, picks one widget per
// cursor and turns changes of that pick into enter, exit, press and release events. Create has to
// come first, since adding, showing and drawing answer 0 before it. A dying screen takes itself
// out of the manager's list.
void *WGScreen::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGScreen::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

// Asks for an existing manager instead of calling getinstance, so destroying a screen after the
// manager is gone does not make a new one.
WGScreen::~WGScreen()
{
    for (WGWidget *w : mWidgets)
        delete w;
    mWidgets.clear();
    if (WGScreenManager *m = WGScreenManager::getexistinginstance())
        m->RemoveScreenFromArray(this);
}

int WGScreen::Create(WGScreenDesc *desc)
{
    // A null descriptor is accepted: the name and texts stay as they were, and the screen still
    // joins the manager.
    if (desc) {
        mName = desc->name.getstrbuffer();
        for (int i = 0; i < 4; i++)
            mTexts[i] = desc->texts[i].getstrbuffer();
    }
    mCreated = true;
    WGScreenManager *m = WGScreenManager::getinstance();
    m->AddScreen(this);
    m->SetCurrentScreen(this);
    return 1;
}

// On 0 the widget still belongs to the caller. Refusing duplicates also keeps the destructor from
// deleting one widget twice.
int WGScreen::AddWidget(WGWidget *widget)
{
    if (!mCreated || !widget ||
        std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end())
        return 0;
    mWidgets.push_back(widget);
    return 1;
}

int WGScreen::RemoveWidget(WGWidget *widget)
{
    if (!mCreated)
        return 0;
    // The hover slots are cleared first: a slot still pointing at the removed widget would make a
    // later UpdateWidgets send an exit event to it, perhaps after its deletion.
    for (WGWidget *&h : mHovered)
        if (h == widget)
            h = nullptr;
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end())
        return 0;
    mWidgets.erase(it);
    return 1;
}

WGWidget *WGScreen::GetWidget(int index) const
{
    return index >= 0 && index < (int)mWidgets.size() ? mWidgets[index] : nullptr;
}

WGWidget *WGScreen::GetHoveredWidget(int cursor) const
{
    return cursor >= 0 && cursor < kTrackedCursors ? mHovered[cursor] : nullptr;
}

WGWidget *WGScreen::GetWidgetByName(const char *name)
{
    if (!mCreated || !name)
        return nullptr;
    for (WGWidget *w : mWidgets)
        if (std::strcmp(w->GetName(), name) == 0)
            return w;
    return nullptr;
}

int WGScreen::Display()
{
    if (!mCreated)
        return 0;
    mDisplayed = 1;
    // The screen shown before is not hidden here; it merely stops being current and gets no exit
    // events from this call.
    WGScreenManager *m = WGScreenManager::getinstance();
    m->SetCurrentScreen(m->GetScreen(WEString(mName.getstrbuffer())));
    WGCursor::getinstance()->SetCurrentState(WGCursor::eStandard, 0);
    return 1;
}

int WGScreen::Hide()
{
    if (!mCreated)
        return 0;
    mDisplayed = 0;
    WGInput::Update();
    WGCursor *cursor = WGCursor::getinstance();
    cursor->SetCurrentState(WGCursor::eStandard, 0);
    const zo_vector2d p = cursor->GetPosition(0);
    // The index walk reads the size again on each turn, because an exit handler may change the
    // list and would invalidate an iterator.
    for (size_t i = 0; i < mWidgets.size(); i++) {
        WGWidget *w = mWidgets[i];
        w->ActiveTimers(0);
        if (w->Contains(p))
            w->OnEvent(WG_EVENT_EXIT, WGInput::A);
    }
    return 1;
}

int WGScreen::Render()
{
    if (!mCreated)
        return 0;
    for (WGWidget *w : mWidgets)
        if (w->Render() != 1)
            return 0;
    return 1;
}

void WGScreen::DisplayAllWidgets(int visible)
{
    for (WGWidget *w : mWidgets)
        w->SetVisible(visible);
}

void WGScreen::SetInitialPosition()
{
    for (WGWidget *w : mWidgets)
        w->MoveTo(w->GetInitialPosition());
}

void WGScreen::SetInitialDimension()
{
    for (WGWidget *w : mWidgets)
        w->Scale(w->GetInitialDimension(), 1000.0f);
}

void WGScreen::UpdateWidgets()
{
    if (!mDisplayed || !mCreated)
        return;
    WGCursor *cursor = WGCursor::getinstance();
    int n = cursor->GetNbrCursors();
    n = n > kTrackedCursors ? kTrackedCursors : n;
    WGWidget *candidate[kTrackedCursors] = {nullptr, nullptr};
    // a callback may add or remove widgets: walk by index over the list as it stands
    for (size_t k = 0; k < mWidgets.size(); k++) {
        WGWidget *w = mWidgets[k];
        w->Update();
        for (int i = 0; i < n; i++) {
            if (!w->IsUnderCursor((unsigned int)i))
                continue;
            // The lowest z index wins and a tie keeps the earlier widget: with z 5, 3, 3 in list
            // order the second one is picked.
            if (!candidate[i] || candidate[i]->GetZIndex() > w->GetZIndex())
                candidate[i] = w;
        }
    }
    // Events wait until the walk is over, so overlapping widgets yield a single target per cursor.
    for (int i = 0; i < n; i++) {
        WGWidget *c = candidate[i];
        if (c && c != mHovered[i]) {
            if (mHovered[i])
                mHovered[i]->OnEvent(WG_EVENT_EXIT, WGInput::A);
            // The slot changes between the two events, so the enter handler already finds its
            // widget through GetHoveredWidget.
            mHovered[i] = c;
            c->OnEvent(WG_EVENT_ENTER, WGInput::A);
        } else if (c) {
            // Reached only when the cursor was already on this widget at the last update. A button
            // going down in the very update that enters a widget therefore gives enter without
            // press.
            auto state = WGInput::getinstance()->GetButtonState(WGInput::A, 0);
            if (state == 3)
                c->OnEvent(WG_EVENT_PRESS, WGInput::A);
            else if (state == 2)
                c->OnEvent(WG_EVENT_RELEASE, WGInput::A);
        } else if (mHovered[i]) {
            WGWidget *old = mHovered[i];
            // Emptied before the call, so the exit handler sees no hovered widget and the event is
            // not sent twice.
            mHovered[i] = nullptr;
            old->OnEvent(WG_EVENT_EXIT, WGInput::A);
        }
    }
}

WGScreenManager::WGScreenManager()
{
    WGSpriteSetManager::getinstance();
}

WGScreenManager::~WGScreenManager()
{
    // Each screen's destructor normally removes it from mScreens, so the loop takes the last one
    // until none is left. The size check guarantees progress, and the sprite sets go only after
    // the screens and their widgets.
    while (!mScreens.empty()) {
        WGScreen *s = mScreens.back();
        size_t before = mScreens.size();
        delete s;
        if (mScreens.size() == before) // a screen that did not leave the list
            mScreens.pop_back();
    }
    mCurrent = nullptr;
    delete WGSpriteSetManager::getexistinginstance();
}

// Answers 1 even for a null screen or one already listed, so the result does not tell whether the
// list grew.
int WGScreenManager::AddScreen(WGScreen *screen)
{
    if (screen && std::find(mScreens.begin(), mScreens.end(), screen) == mScreens.end())
        mScreens.push_back(screen);
    return 1;
}

WGScreen *WGScreenManager::GetScreen(const WEString &name)
{
    const char *wanted = name.getstrbuffer();
    for (WGScreen *s : mScreens)
        if (std::strcmp(s->GetName(), wanted ? wanted : "") == 0)
            return s;
    return nullptr;
}

void WGScreenManager::RemoveScreenFromArray(WGScreen *screen)
{
    auto it = std::find(mScreens.begin(), mScreens.end(), screen);
    if (it != mScreens.end())
        mScreens.erase(it);
    // Cleared even when the screen was not in the list, since Update and Render would otherwise
    // call into a deleted screen.
    if (mCurrent == screen)
        mCurrent = nullptr;
}

WGScreen *WGScreenManager::CreateOneScreenFromCFG(const char *path)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(path);
    if (!field)
        return nullptr;
    WGScreenDesc desc;
    const char *name = WGUtils::GetStringFromField(field, "SCREEN_NAME");
    desc.name = name ? name : "";
    WGScreen *screen = new WGScreen;
    // WGScreen's operator new is noexcept and may answer null, so the field has to be freed on
    // this path too.
    if (!screen) {
        zo_field_free(field);
        return nullptr;
    }
    // Create also makes the new screen current. As it is not displayed yet, nothing is updated or
    // drawn through the manager until Display.
    screen->Create(&desc);
    // never more widgets than the file holds keys
    const int count = WGUtils::GetCountFromField(field, "WIDGET_COUNT");
    // Widget numbers start at 1: a count of 2 reads Type_1 and Type_2. A missing type skips that
    // number without ending the loop.
    for (int n = 1; n <= count; n++) {
        std::string typeKey = "Type_" + std::to_string(n);
        const char *type = WGUtils::GetStringFromField(field, typeKey.c_str());
        if (!type)
            continue;
        WGWidget *widget = nullptr;
        WGWidgetDesc *wd = nullptr;
        if (strcasecmp(type, "Label") == 0) {
            widget = new WGLabel;
            wd = new WGLabelDesc;
        } else if (strcasecmp(type, "Image") == 0) {
            widget = new WGImage;
            wd = new WGImageDesc;
        } else if (strcasecmp(type, "Button") == 0) {
            widget = new WGButton;
            wd = new WGButtonDesc;
        }
        // An unknown type leaves both pointers null, and the deletes below then do nothing. The
        // descriptor lives only until the end of this turn, so a widget must not keep pointers
        // into it.
        if (widget && wd) {
            widget->FillWidgetDescFromField(field, wd, n);
            widget->Create(wd);
            if (screen->AddWidget(widget) != 1)
                delete widget;
        } else {
            delete widget;
        }
        delete wd;
    }
    zo_field_free(field);
    return screen;
}

void WGScreenManager::Update()
{
    // The cursors move first so that the screen's hit tests use their new positions.
    WGCursor::getinstance()->Update();
    if (mCurrent && mCurrent->IsDisplayed())
        mCurrent->Update();
}

int WGScreenManager::Render()
{
    WGCursor::getinstance()->Render();
    WEParticle2dManager::getinstance()->Render();
    if (!mCurrent || !mCurrent->IsDisplayed())
        return 0;
    // The screen's own result is dropped: 1 means a displayed screen was current, even if one of
    // its widgets stopped the drawing early.
    mCurrent->Render();
    return 1;
}
