// Input devices over the stand-in's scripted remotes, read through real frames of the
// headless driver: button transitions and their events, the player button codes,
// pointer dots, accelerations and sticks, the remote-as-mouse, the connection
// callback, and the manager's table of devices.
#include "framework/tests/framework_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/we_input.h"
#include "framework/wg_input.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// Everything a device sends, as text; it leaves its device when it goes.
class Recorder : public WEInputDevice::InputEventListener
{
public:
    // Text of the events received since the last take(), in order of arrival.
    std::vector<std::string> events;
    // Devices this recorder is registered with, not owned. An entry goes when its device reports
    // its end, so the destructor calls RemoveListener on living devices alone.
    std::vector<WEInputDevice *> sources;
    std::vector<std::string> *order = nullptr; // receives name at every event
    std::string name;
    ~Recorder() override
    {
        for (WEInputDevice *d : sources)
            d->RemoveListener(*this);
    }
    // Registers with the device and remembers it for the destructor. Calling AddListener directly,
    // as the manager test does, leaves sources untouched, so a device added back that way must
    // already be listed here.
    void listen(WEInputDevice *d)
    {
        d->AddListener(*this);
        sources.push_back(d);
    }
    void OnSourceDeleted(const WEInputDevice &d) override
    {
        // The entry is matched by address and cleared, then the gaps are closed. Without this the
        // destructors of the two recorders in the manager test would call RemoveListener on a
        // device that its "delete m" has already destroyed.
        for (WEInputDevice *&s : sources)
            if (s == &d)
                s = nullptr;
        sources.erase(std::remove(sources.begin(), sources.end(), nullptr), sources.end());
    }
    void OnEvent(const WEInputDevice::InputEvent &e) override
    {
        // The name is noted before the event's type is looked at, so recorders sharing one order
        // list show who was told first, whatever the event was.
        if (order)
            order->push_back(name);
        // The first cast that succeeds picks the wording. For pointer events the text holds dot 0
        // alone, cut to whole pixels, so a move of another dot does not show in it.
        if (auto *b = dynamic_cast<const WEWiimote::ButtonEvent *>(&e))
            events.push_back("button " + std::to_string(b->mButton) + " " +
                             std::to_string(b->mState));
        else if (auto *ir = dynamic_cast<const WEWiimote::IREvent *>(&e))
            events.push_back("ir " + std::to_string((int)ir->mDots[0].x) + " " +
                             std::to_string((int)ir->mDots[0].y));
        else if (auto *a = dynamic_cast<const WEWiimote::AccelEvent *>(&e))
            events.push_back("accel " + num(a->mAccel.x) + " " + num(a->mAccel.y) + " " +
                             num(a->mAccel.z));
        else if (auto *x = dynamic_cast<const WEWiimote::AxisEvent *>(&e))
            events.push_back("axis " + num(x->mX) + " " + num(x->mY));
        else if (auto *m = dynamic_cast<const WEMouseInterface::MouseMoveEvent *>(&e))
            events.push_back("move " + std::to_string(m->mX) + " " + std::to_string(m->mY) + " " +
                             std::to_string(m->mDx) + " " + std::to_string(m->mDy));
        else if (auto *mb = dynamic_cast<const WEMouseInterface::MouseButtonEvent *>(&e))
            events.push_back("mbutton " + std::to_string(mb->mButton) + " " +
                             std::to_string(mb->mState));
        else
            events.push_back("other");
    }
    // %g drops trailing zeros but keeps the sign of a zero: -0.5f gives "-0.5" and -0.0f gives
    // "-0". The expected acceleration strings rely on both.
    static std::string num(float f)
    {
        char b[32];
        snprintf(b, sizeof b, "%g", (double)f);
        return b;
    }
    // Swaps the record with an empty list, so the next call returns just what came in between.
    std::vector<std::string> take()
    {
        std::vector<std::string> e;
        e.swap(events);
        return e;
    }
};

// Tests script the remotes, step time with frame(), then compare button states and recorded
// events. A scripted change of a remote's button is seen one frame after the frame that polls it,
// which is why many tests run one frame before they start to look.
class Input : public FrameworkTest
{
protected:
    // The parser returns 0 for a script it accepts. A failing ASSERT leaves this helper but not
    // the calling test, which runs on with the failure recorded.
    void script(const char *text) { ASSERT_EQ(sdk_input_parsescript(text, "test"), 0); }
    // One frame: the low driver reads the remotes, then every device is serviced.
    static void frame()
    {
        flush();
        WGInput::Update();
    }
    // Looked up at every call rather than kept, since the manager owns the device and may be
    // deleted by a test.
    static WEWiimote *remote()
    {
        return static_cast<WEWiimote *>(
            WEInputManager::getinstance()->GetDefaultDevice(WEInputDevice::Device::Wiimote));
    }
};

using Strings = std::vector<std::string>;

TEST_F(Input, HeldThreeFramesThenReleasedGoesThroughEachStateWithOneEventPerChange)
{
    WGInput *input = WGInput::getinstance();
    Recorder r;
    script("hold 0 A\nwait 2\nfree 0 A\nwait 3\n");
    frame(); // takes the poll that holds A; the idle pointers are seen once
    // Listening starts after the first frame, so the idle pointer event of that frame stays out of
    // the record.
    r.listen(remote());
    std::vector<int> states;
    for (int i = 0; i < 5; i++) {
        frame();
        states.push_back(input->GetButtonState(WGInput::A, 0));
        EXPECT_EQ(input->GetButtonState(WGInput::A, 1), 0);
    }
    // The codes are 3 just pressed, 1 held, 2 just released and 0 up. The hold spans three polls,
    // giving 3, 1, 1; the release gives 2 for one frame and then 0.
    EXPECT_EQ(states, (std::vector<int>{3, 1, 1, 2, 0}));
    // Five frames but four events: the second held frame goes from 1 to 1, which is no change.
    EXPECT_EQ(r.take(), (Strings{"button 8 3", "button 8 1", "button 8 2", "button 8 0"}));
    frame();
    EXPECT_TRUE(r.take().empty()) << "no change, no event";
}

TEST_F(Input, PlayerCodesReachTheirRemoteOnly)
{
    WGInput *input = WGInput::getinstance();
    script(
        "hold 1 plus hold 1 left hold 0 up\nwait 1\nfree 1 plus free 1 left free 0 up\nwait 2\n");
    frame();
    struct Row {
        int code, player;
        std::vector<int> states;
    };
    // Expected state per frame for each code and player. The all-zero rows guard against leaks:
    // Plus is held on remote 1 and must not show for player 0, and PadDown must not answer to
    // PadUp.
    const std::vector<Row> rows = {
        {WGInput::Plus, 1, {3, 1, 2, 0}},    {WGInput::Plus, 0, {0, 0, 0, 0}},
        {WGInput::PadLeft, 1, {3, 1, 2, 0}}, {WGInput::PadUp, 0, {3, 1, 2, 0}},
        {WGInput::PadDown, 0, {0, 0, 0, 0}},
    };
    // One list per row, filled side by side. A call of frame() advances every remote at once, so
    // the rows have to be sampled within the same frame.
    std::vector<std::vector<int>> seen(rows.size());
    for (int f = 0; f < 4; f++) {
        frame();
        for (size_t i = 0; i < rows.size(); i++)
            seen[i].push_back(input->GetButtonState(rows[i].code, rows[i].player));
    }
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(seen[i], rows[i].states) << rows[i].code << " player " << rows[i].player;
}

TEST_F(Input, KeyboardAndUnnamedCodesStayUpWhateverIsPressed)
{
    WGInput *input = WGInput::getinstance();
    script("hold 0 A hold 0 B hold 0 HOME hold 0 Z keydown 56 keydown 80\nwait 3\n");
    for (int f = 0; f < 4; f++) {
        frame();
        for (int player = 0; player < 4; player++) {
            // 56 and 80 are also the keys the script holds down, so the zeros show that host keys
            // do not reach the player button codes.
            const int codes[] = {0, 56, 80, 81, 95, 96, 97, 98, 99, 100, 101, 102, 140};
            for (int code : codes)
                EXPECT_EQ(input->GetButtonState(code, player), 0) << code;
        }
    }
    // Two of the scripted buttons do read as held, which proves that the script took effect and
    // the zeros above were not due to an idle frame.
    EXPECT_EQ(input->GetButtonState(WGInput::Home, 0), 1);
    EXPECT_EQ(input->GetButtonState(WGInput::NunchuckZ, 0), 1);
}

TEST_F(Input, PointerDotsAreCentredScreenPixelsSentAsOneEvent)
{
    WGInput::getinstance();
    Recorder r;
    // Here the recorder listens before the first frame, because the idle pointer event is the one
    // under test.
    r.listen(remote());
    frame();
    // the idle remotes point at the centre
    EXPECT_EQ(r.take(), (Strings{"ir 320 264"}));
    // The pointer is taken once and read again after later frames: the dots are updated in place,
    // and index i is the dot of remote i.
    const WEWiimote::IRDot *dots = remote()->GetIRDots(0);
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(dots[i].valid);
        EXPECT_EQ(dots[i].x, 320.0f);
        EXPECT_EQ(dots[i].y, 264.0f);
    }
    // Pointer coordinates from -1 to 1 map to 640 by 528 pixels. For remote 1, (0.5 + 1) / 2 * 640
    // = 480 and (1 + 1) / 2 * 528 = 528; for remote 0, -1 gives 0 on both axes.
    script("point 0 -1 -1 point 1 0.5 1\nwait 1\n");
    frame();
    frame();
    EXPECT_EQ(r.take(), (Strings{"ir 0 0"})) << "two dots moved, one event";
    EXPECT_EQ(dots[1].x, 480.0f);
    EXPECT_EQ(dots[1].y, 528.0f);
    zo_vector2d p = WEGameController::getinstance()->GetWiimoteAbsolutePosition(0);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_TRUE(remote()->IsConnected());
}

TEST_F(Input, RemoteZeroSendsAccelerationsAndStickOnChangeOnly)
{
    WGInput::getinstance();
    Recorder r;
    // This frame uses up the idle pointer event before the recorder listens.
    frame();
    r.listen(remote());
    script("accel 0 0.5 1 -1 stick 0 1 0.5 nunaccel 0 0 0 2 accel 1 3 3 3\nwait 2\n");
    frame();
    frame();
    // X and y arrive negated and z unchanged, so 0.5 1 -1 becomes -0.5 -1 -1 and the nunchuk's
    // zeros become -0. Stick values 1 and 0.5 arrive as 255 and 127. Remote 1 was moved as well,
    // but sends nothing to this listener.
    EXPECT_EQ(r.take(), (Strings{"accel -0.5 -1 -1", "axis 255 127", "accel -0 -0 2"}));
    frame();
    EXPECT_TRUE(r.take().empty());
    // per player, read on demand
    zo_vector3d a1 = WEGameController::getinstance()->GetWiimoteAccel(1);
    EXPECT_EQ(a1.x, -3.0f);
    EXPECT_EQ(a1.z, 3.0f);
    zo_vector3d n0 = WEGameController::getinstance()->GetNunchuckAccel(0);
    EXPECT_EQ(n0.z, 2.0f);
}

TEST_F(Input, RemoteAsMouseFollowsTheDotsAndTurnsAAndBIntoButtons)
{
    WGInput *input = WGInput::getinstance();
    auto *mouse = static_cast<WEWiimoteMouse *>(
        WEInputManager::getinstance()->GetDefaultDevice(WEInputDevice::Device::WiimoteMouse));
    // The mouse takes its position and buttons from the remote it is attached to, so this has to
    // come before the frames.
    ASSERT_TRUE(mouse->Attach(*remote()));
    Recorder r;
    r.listen(mouse);
    // The two dots go to opposite corners, 0,0 and 640,528. Their mean stays at 320,264, so the
    // mouse reports one move and no second one.
    script("point 0 -1 -1 point 1 1 1 hold 0 B\nfree 0 B\nwait 2\n");
    frame();
    frame();
    frame();
    frame();
    // The move's deltas equal its position, as for a start at 0,0. B is freed on the next poll, so
    // its state goes from 3 straight to 2 without a held frame.
    EXPECT_EQ(r.take(),
              (Strings{"move 320 264 320 264", "mbutton 7 3", "mbutton 7 2", "mbutton 7 0"}));
    int x = 0, y = 0;
    mouse->GetPosition(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 264);
    EXPECT_EQ(mouse->GetButtonState(0), 0);
    EXPECT_EQ(input->GetButtonState(101, 0), 0);
}

TEST_F(Input, ThirdAndFourthRemotesAreSwitchedOffWhenTheyConnect)
{
    WGInput::getinstance();
    script("disconnect 2 disconnect 1\nconnect 2 nunchuk connect 1 nunchuk\nwait 3\n");
    // The counts are compared as differences. Remote 1 is disconnected by the script too, yet its
    // count must not change, so scripted disconnections are not part of it.
    int before1 = sdk_wpad_disconnectcount(1), before2 = sdk_wpad_disconnectcount(2);
    for (int f = 0; f < 5; f++)
        frame();
    EXPECT_EQ(sdk_wpad_disconnectcount(2), before2 + 1);
    EXPECT_EQ(sdk_wpad_motor(2), 0u);
    EXPECT_EQ(sdk_input_getremote(2)->connected, 0);
    EXPECT_EQ(sdk_wpad_disconnectcount(1), before1) << "the second remote stays";
    EXPECT_EQ(sdk_input_getremote(1)->connected, 1);

    struct Call {
        int chan, reason, disconnects;
    };
    // Reason 0 reports a connection and -1 does not. Channels 2 and 3 are switched off on a
    // connection, while 0 and 1 stay.
    const Call calls[] = {{3, 0, 1}, {3, -1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 1}};
    for (const Call &c : calls) {
        int before = sdk_wpad_disconnectcount(c.chan);
        WGInput::connectCallback(c.chan, c.reason);
        EXPECT_EQ(sdk_wpad_disconnectcount(c.chan), before + c.disconnects)
            << c.chan << " " << c.reason;
    }
}

TEST_F(Input, ManagerKeepsOneDevicePerEntryAndDeletesItsTable)
{
    WEInputManager *m = WEInputManager::getinstance();
    WEInputDevice *pad = m->GetDevice(WEInputDevice::Device::Wiimote, 0);
    EXPECT_EQ(m->GetDefaultDevice(WEInputDevice::Device::Wiimote), pad);
    WEInputDevice *pad3 = m->GetDevice(WEInputDevice::Device::Wiimote, 3);
    EXPECT_NE(pad3, pad);
    // An unknown device code or an index outside 0 to 3 gives null and adds no entry, so the count
    // below is still the two remotes asked for.
    EXPECT_EQ(m->GetDevice(WEInputDevice::Device::Code(5), 0), nullptr);
    EXPECT_EQ(m->GetDevice(WEInputDevice::Device::Wiimote, 4), nullptr);
    EXPECT_EQ(m->GetDevice(WEInputDevice::Device::Wiimote, -1), nullptr);
    EXPECT_EQ(WEInputDevice::CreateDevice(WEInputDevice::Device::Code(9)), nullptr);
    EXPECT_EQ(m->GetDeviceCount(), 2);

    // listeners: each once, in the order added; removing an absent one does nothing
    Recorder a, b;
    std::vector<std::string> order;
    a.order = b.order = &order;
    a.name = "a";
    b.name = "b";
    b.listen(pad);
    a.listen(pad);
    // b is already registered, so this adds nothing and b keeps its place before a.
    pad->AddListener(b);
    EXPECT_EQ(pad->GetListenerCount(), 2);
    pad->RemoveListener(b);
    pad->RemoveListener(b);
    EXPECT_EQ(pad->GetListenerCount(), 1);
    pad->AddListener(b);
    script("hold 0 1\n");
    frame();
    frame();
    // The first frame brings the idle pointer event and the second the press of button 1. Two
    // events told to two listeners make the four names in order.
    EXPECT_EQ(a.events, (Strings{"ir 320 264", "button 6 3"}));
    EXPECT_EQ(order, (Strings{"a", "b", "a", "b"})) << "b came back last: told last";

    // a device of its own, outside the table, outlives the manager unregistered
    WEKeyboard *own = new WEKeyboard;
    // The constructor registers the keyboard with the manager, which counts it but does not own
    // it: the test deletes it itself.
    EXPECT_EQ(m->GetDeviceCount(), 3);
    auto *mouse =
        static_cast<WEWiimoteMouse *>(m->GetDefaultDevice(WEInputDevice::Device::WiimoteMouse));
    ASSERT_TRUE(mouse->Attach(*pad));
    delete m; // deletes the remote devices before the mouse that listens to one
    EXPECT_EQ(WEInputManager::getexistinginstance(), nullptr);
    // The keyboard's destructor runs with no manager left and must not call one into being.
    delete own;
    EXPECT_EQ(WEInputManager::getexistinginstance(), nullptr) << "no manager made to unregister";
}

TEST_F(Input, StateTransitions)
{
    using S = WEInputDevice::ButtonState;
    struct Row {
        S::Code from;
        bool down;
        S::Code to;
    };
    // The eight rows cover the four states with the button down and up. A press right after a
    // release skips Up, and a one-frame press skips Held.
    const Row rows[] = {
        {S::Up, true, S::JustPressed},
        {S::JustReleased, true, S::JustPressed},
        {S::JustPressed, true, S::Held},
        {S::Held, true, S::Held},
        {S::JustPressed, false, S::JustReleased},
        {S::Held, false, S::JustReleased},
        {S::JustReleased, false, S::Up},
        {S::Up, false, S::Up},
    };
    for (const Row &r : rows)
        EXPECT_EQ(WEInputDevice::NextState(r.from, r.down), r.to) << r.from << " " << r.down;
}

} // namespace

namespace
{

TEST_F(Input, HostMouseAndKeyboardDevicesSendTheirChanges)
{
    WEInputManager *m = WEInputManager::getinstance();
    auto *mouse = static_cast<WEMouse *>(m->GetDefaultDevice(WEInputDevice::Device::Mouse));
    auto *keys = static_cast<WEKeyboard *>(m->GetDefaultDevice(WEInputDevice::Device::Keyboard));
    Recorder r;
    r.listen(mouse);
    int x0 = 0, y0 = 0;
    // The start position is read rather than assumed, since the expected deltas of the move are
    // counted from it.
    mouse->GetPosition(x0, y0);
    script("move 100 50\nmove 100 50 press right keydown 5\nrelease right keyup 5\nwait 2\n");
    std::vector<int> right, key5;
    for (int f = 0; f < 5; f++) {
        frame();
        right.push_back(mouse->GetButtonState(1));
        key5.push_back(keys->GetKeyState(5));
    }
    // The press stands on the script's second line and shows in the second frame: host devices are
    // seen in the frame that polls them, without the remotes' one-frame delay.
    EXPECT_EQ(right, (std::vector<int>{0, 3, 2, 0, 0}));
    EXPECT_EQ(key5, (std::vector<int>{0, 3, 2, 0, 0}));
    // The second "move 100 50" leaves the position as it was and so sends nothing.
    EXPECT_EQ(r.take(),
              (Strings{"move 100 50 " + std::to_string(100 - x0) + " " + std::to_string(50 - y0),
                       "mbutton 1 3", "mbutton 1 2", "mbutton 1 0"}));
    EXPECT_EQ(mouse->GetButtonState(0), 0);
    EXPECT_EQ(keys->GetKeyState(82), 0);
}

} // namespace
