// Plain windows with a window procedure on a display: window classes,
// creation as an unmanaged top-level window that other clients find by class
// and title, the messages the procedure gets, regions that pass drawing and
// clicks through to the window beneath, destruction, and the pointer.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/framework/cursors.h"
#include "platform/framework/plain_window.h"
#include "platform/framework/timers.h"
#include "platform/desktop/win_app.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_class.h"
#include "platform/framework/window_messages.h"
#include "platform/framework/window_region.h"
#include "platform/framework/window_registry.h"
#include "platform/x11/pointer_position.h"
#include "platform/x11/window_lookup.h"

#include "framework_test_support.h"
#include "framework_x11_probe.h"
#include "screen_probe.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using support::waitUntil;

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool visible; // whether the window showed when the message came
    bool operator==(const Message&) const = default;
};

std::vector<Message> received;

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* object = windowFromHandle(window);
    received.push_back({message, wParam, lParam, object && object->widget()->isVisible()});
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> receivedMessages()
{
    std::vector<UINT> messages;
    for (const Message& m : received)
        messages.push_back(m.message);
    return messages;
}

constexpr COLORREF green = RGB(0, 255, 0);
constexpr std::uint32_t greenPixel = 0x00FF00;
constexpr DWORD unmanagedExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
constexpr DWORD unmanagedStyle = WS_POPUP | WS_VISIBLE;

void registerProbeClass(const char* name, UINT cursor = IDC_ARROW)
{
    WNDCLASSA windowClass{};
    if (GetClassInfoA(name, &windowClass))
        return;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hCursor = LoadCursorA(cursor);
    windowClass.hbrBackground = CreateSolidBrush(green);
    windowClass.lpszClassName = name;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

TEST(WindowClass, RegistersEachNameOnceAndKeepsItsOwnCopy)
{
    char name[] = "copiedclass";
    WNDCLASSA windowClass{CS_HREDRAW | CS_VREDRAW, recordingProc, LoadCursorA(IDC_SIZEWE), CreateSolidBrush(green),
                          name};
    WNDCLASSA withoutProc = windowClass;
    withoutProc.lpfnWndProc = nullptr;
    WNDCLASSA withoutName = windowClass;
    withoutName.lpszClassName = "";
    EXPECT_EQ(RegisterClassA(&withoutProc), 0);
    EXPECT_EQ(RegisterClassA(&withoutName), 0);
    EXPECT_NE(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(RegisterClassA(&windowClass), 0) << "a second class of one name";

    // The registry does not hold on to the caller's buffer.
    name[0] = 'X';
    WNDCLASSA found{};
    ASSERT_TRUE(GetClassInfoA("copiedclass", &found));
    EXPECT_STREQ(found.lpszClassName, "copiedclass");
    EXPECT_EQ(found.lpfnWndProc, recordingProc);
    EXPECT_EQ(found.style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(found.hCursor, LoadCursorA(IDC_SIZEWE));
    EXPECT_EQ(found.hbrBackground->colour, 0x0000FF00u);
    EXPECT_EQ(CreateSolidBrush(green), found.hbrBackground) << "one brush per colour";
    EXPECT_FALSE(GetClassInfoA("Xopiedclass", &found));

    EXPECT_EQ(CreateWindowExA(0, "noclass", "t", unmanagedStyle, 0, 0, 10, 10), 0u);
}

TEST(PlainWindow, SitsWhereItIsPutAndIsFoundByClassAndTitle)
{
    registerProbeClass("probewindow");
    received.clear();
    const HWND window = CreateWindowExA(unmanagedExStyle, "probewindow", "probe title", unmanagedStyle, 50, 60, 200, 100);
    ASSERT_NE(window, 0u);
    // Found by other connections as soon as the call returns.
    EXPECT_EQ(x11::FindWindowA("probewindow", "probe title"), window);
    // The size came first, before the window showed.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front(), (Message{WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100), false}));

    ASSERT_TRUE(waitUntil([&] { return probe::mapState(window) == probe::MapState::Viewable; }));
    EXPECT_TRUE(probe::overrideRedirect(window));
    EXPECT_TRUE(waitUntil([&] { return probe::serverRect(window) == RECT{50, 60, 250, 160}; }));

    // A new size is a WM_SIZE before SetWindowPos returns; a move alone is not.
    received.clear();
    EXPECT_TRUE(SetWindowPos(window, 0, 70, 80, 300, 120, SWP_NOZORDER));
    EXPECT_EQ(received, (std::vector<Message>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 120), true}}));
    EXPECT_EQ(windowRect(window), (RECT{70, 80, 370, 200}));
    received.clear();
    EXPECT_TRUE(SetWindowPos(window, 0, 90, 80, 0, 0, SWP_NOZORDER | SWP_NOSIZE));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(windowRect(window), (RECT{90, 80, 390, 200}));
    EXPECT_TRUE(waitUntil([&] { return probe::serverRect(window) == RECT{90, 80, 390, 200}; }));

    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(unmanagedStyle));
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP)), static_cast<LONG>(unmanagedStyle));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), static_cast<LONG>(WS_POPUP));
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE), static_cast<LONG>(unmanagedExStyle));

    // Gone from every lookup when DestroyWindow returns.
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(x11::FindWindowA("probewindow", "probe title"), 0u);
    EXPECT_EQ(probe::mapState(window), probe::MapState::Gone);
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(SetTimer(window, 1, 10), 0u);
}

TEST(PlainWindow, ItsRegionShowsAndTakesClicksOnlyInsideIt)
{
    registerProbeClass("holewindow", IDC_SIZEWE);
    probe::ClickTarget beneath(0, 0, 400, 300, 0x3050A0);
    received.clear();
    const HWND window = CreateWindowExA(unmanagedExStyle, "holewindow", "hole", unmanagedStyle, 100, 100, 200, 150);
    ASSERT_NE(window, 0u);
    // A 20-pixel band around a hole.
    const HRGN band = CreateRectRgn(0, 0, 200, 150);
    const HRGN hole = CreateRectRgn(20, 20, 180, 130);
    EXPECT_EQ(CombineRgn(band, band, hole, RGN_XOR), COMPLEXREGION);
    EXPECT_EQ(SetWindowRgn(window, band, TRUE), 1);
    EXPECT_TRUE(DeleteObject(hole));

    // Drawing: the band is the class colour, the hole shows what is beneath;
    // the hole's first column and row and the band's last ones.
    ASSERT_TRUE(waitUntil([&] { return probe::pixelAt(100, 100) == greenPixel; }));
    EXPECT_TRUE(waitUntil([&] { return probe::pixelAt(120, 120) == 0x3050A0; }));
    EXPECT_EQ(probe::pixelAt(119, 120), greenPixel);
    EXPECT_EQ(probe::pixelAt(279, 229), 0x3050A0u);
    EXPECT_EQ(probe::pixelAt(280, 229), greenPixel);

    // Input: a click in the hole reaches the window beneath.
    received.clear();
    probe::clickAt(200, 175);
    EXPECT_TRUE(waitUntil([&] { return beneath.presses() == 1; }));

    // A click on the band: the cursor message, the press, the release.
    probe::clickAt(110, 112);
    ASSERT_TRUE(waitUntil([&] { return !received.empty() && received.back().message == WM_LBUTTONUP; }));
    const std::vector<Message> click{
        {WM_SETCURSOR, window, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), true},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12), true},
        {WM_LBUTTONUP, 0, MAKELPARAM(10, 12), true},
    };
    EXPECT_TRUE(std::search(received.begin(), received.end(), click.begin(), click.end()) != received.end())
        << "messages: " << testing::PrintToString(receivedMessages());
    EXPECT_EQ(beneath.presses(), 1);
    // The procedure left WM_SETCURSOR to the default: the class cursor.
    EXPECT_EQ(windowFromHandle(window)->widget()->cursor().shape(), Qt::SizeHorCursor);

    // A press on the band released over the hole: the release is not the
    // window's, as it does not capture the mouse.
    received.clear();
    probe::movePointer(110, 112);
    probe::pressLeft();
    ASSERT_TRUE(waitUntil([&] { return !received.empty() && received.back().message == WM_LBUTTONDOWN; }));
    probe::movePointer(200, 175);
    probe::releaseLeft();
    probe::clickAt(290, 112);
    ASSERT_TRUE(waitUntil([&] { return !received.empty() && received.back().message == WM_LBUTTONUP; }));
    std::vector<UINT> buttons;
    for (const Message& m : received)
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP)
            buttons.push_back(m.message);
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP}));

    // Without a region the whole rectangle is the window's again.
    EXPECT_EQ(SetWindowRgn(window, nullptr, TRUE), 1);
    EXPECT_TRUE(waitUntil([&] { return probe::pixelAt(200, 175) == greenPixel; }));
    received.clear();
    probe::clickAt(200, 175);
    EXPECT_TRUE(waitUntil([&] { return !received.empty() && received.back().message == WM_LBUTTONUP; }));
    EXPECT_EQ(beneath.presses(), 1);
    DestroyWindow(window);
}

TEST(PlainWindow, HoldsThePointerFromTheServerWhileItHasTheCapture)
{
    registerProbeClass("capturewindow");
    probe::ClickTarget beneath(0, 0, 400, 300, 0x3050A0);
    const auto last = [] { return received.empty() ? Message{} : received.back(); };
    const auto makeWindow = [] {
        return CreateWindowExA(unmanagedExStyle, "capturewindow", "capture", unmanagedStyle, 100, 100, 100, 100);
    };
    HWND window = makeWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitUntil([] { return probe::pixelAt(150, 150) == greenPixel; }));

    EXPECT_EQ(SetCapture(0x7FFFFF0), 0u) << "not a window of ours";
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(SetCapture(window), 0u);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_EQ(SetCapture(window), window) << "held already";
    EXPECT_TRUE(waitUntil([] { return !probe::pointerFree(); }));
    // Press and release over another client's window: both are this window's.
    received.clear();
    probe::clickAt(300, 250);
    ASSERT_TRUE(waitUntil([&] { return last().message == WM_LBUTTONUP; }));
    EXPECT_EQ(last().lParam, MAKELPARAM(200, 150));
    EXPECT_EQ(beneath.presses(), 0);

    received.clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(received, (std::vector<Message>{{WM_CAPTURECHANGED, 0, 0, true}}));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_TRUE(waitUntil([] { return probe::pointerFree(); }));
    probe::clickAt(300, 250);
    EXPECT_TRUE(waitUntil([&] { return beneath.presses() == 1; }));

    // Handed to another window: the first one learns who holds it now.
    const HWND second = makeWindow();
    ASSERT_NE(second, 0u);
    SetCapture(window);
    received.clear();
    EXPECT_EQ(SetCapture(second), window);
    EXPECT_EQ(received, (std::vector<Message>{{WM_CAPTURECHANGED, 0, static_cast<LPARAM>(second), true}}));
    EXPECT_FALSE(probe::pointerFree());
    // Destroyed while holding it: told first, and the pointer is free.
    received.clear();
    EXPECT_TRUE(DestroyWindow(second));
    EXPECT_EQ(received, (std::vector<Message>{{WM_CAPTURECHANGED, 0, 0, true}}));
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_TRUE(waitUntil([] { return probe::pointerFree(); }));
    DestroyWindow(window);
}

TEST(PlainWindow, APostedCloseDestroysItThroughTheDefaultProcessing)
{
    registerProbeClass("closingwindow");
    const HWND window = CreateWindowExA(unmanagedExStyle, "closingwindow", "closing", unmanagedStyle, 0, 0, 50, 50);
    ASSERT_NE(SetTimer(window, 1, 10), 0u);
    received.clear();
    ASSERT_TRUE(waitUntil([&] { return received.size() >= 3; })) << "the timer ticks";
    EXPECT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(waitUntil([&] { return x11::FindWindowA("closingwindow", "closing") == 0; }));
    const auto close = std::find_if(received.begin(), received.end(), [](const Message& m) { return m.message == WM_CLOSE; });
    ASSERT_NE(close, received.end());
    const size_t afterClose = received.end() - close;
    // Ten ticks of a timer of the test's own later nothing more has come:
    // the window's timer went with it.
    int ticks = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] { ++ticks; });
    pump.start(10);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 10; }));
    EXPECT_EQ(static_cast<size_t>(received.end() - close), afterClose);
    EXPECT_FALSE(isWindowRegistered(window));
}

TEST(Pointer, GetCursorPosAsksTheServerFromAnyThread)
{
    probe::movePointer(123, 45);
    POINT here{};
    ASSERT_TRUE(x11::GetCursorPos(&here));
    EXPECT_EQ(here.x, 123);
    EXPECT_EQ(here.y, 45);
    POINT there{};
    BOOL ok = FALSE;
    std::thread([&] { ok = x11::GetCursorPos(&there); }).join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(there.x, 123);
    EXPECT_EQ(there.y, 45);
    probe::movePointer(300, 200);
    ASSERT_TRUE(x11::GetCursorPos(&here));
    EXPECT_EQ(here.x, 300);
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
