// Finding top-level windows by class and title across processes, against
// windows made here with the properties other clients give theirs.

#include <gtest/gtest.h>

#include "platform/x11/window_identity.h"
#include "platform/x11/window_lookup.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace {

// Each test has its own connection, which owns the windows it makes. Closing it in TearDown makes
// the server destroy them, so no title is left for the next test to find.
class WindowLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override { XCloseDisplay(display_); }

    Window topLevel(bool mapped = true)
    {
        const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
        if (mapped)
            XMapWindow(display_, window);
        return window;
    }

    // A null class or title leaves that property unset, which is how a window without _NET_WM_NAME
    // is made.
    void name(Window window, const char* className, const char* title)
    {
        if (className)
            x11::setWindowClass(display_, window, "instance", className);
        if (title) {
            const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
            XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                            static_cast<int>(std::strlen(title)));
        }
    }

    // What a window manager sets on the clients it manages (NormalState).
    void markManaged(Window window)
    {
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits. The 1 is
        // NormalState, the 0 means no icon window.
        const long state[2] = {1, 0};
        XChangeProperty(display_, window, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(state), 2);
    }

    void legacyName(Window window, const char* title)
    {
        // Sets WM_NAME, not _NET_WM_NAME, so the lookup can match this title only by reading the
        // older property.
        XStoreName(display_, window, title);
    }

    Display* display_ = nullptr;
};

TEST_F(WindowLookup, MatchesClassAndExactTitle)
{
    const Window panel = topLevel();
    name(panel, "#32770", "Trelvikv1.0");
    const Window unversioned = topLevel();
    name(unversioned, "#32770", "Trelvik");
    const Window otherClass = topLevel();
    name(otherClass, "Other", "Trelvikv1.0");
    // Never mapped, yet the table expects it to be found: being visible is no condition for a
    // match.
    const Window hiddenLegacy = topLevel(false);
    name(hiddenLegacy, "#32770", nullptr);
    legacyName(hiddenLegacy, "Legacy");

    // A reparenting window manager's frame: no class of its own; the client
    // inside carries the class, the title and WM_STATE.
    const Window frame = topLevel();
    // The client lies two levels below the frame, so looking at the root's direct children alone
    // would miss it.
    const Window decoration = XCreateSimpleWindow(display_, frame, 0, 0, 50, 50, 0, 0, 0);
    const Window client = XCreateSimpleWindow(display_, decoration, 0, 0, 50, 50, 0, 0, 0);
    name(client, "Framed", "Inside");
    markManaged(client);
    // mutter 48's frame: a window of its frames client, with a class and a
    // title of its own, and the panel inside it.
    const Window clientFrame = topLevel();
    name(clientFrame, "mutter-x11-frames", "Framed panel");
    const Window framedPanel = XCreateSimpleWindow(display_, clientFrame, 0, 0, 50, 50, 0, 0, 0);
    name(framedPanel, "#32770", "Framed panel");
    markManaged(framedPanel);
    // Xlib buffers requests. FindWindowA below looks from another connection, so the server must
    // have handled them all first.
    XSync(display_, False);

    // An expected 0 means no match, and a null class name accepts any class. The frame of class
    // mutter-x11-frames matches by its own class and title but must not be returned, while the
    // panel inside it must. The last rows show that case, a trailing space and a shortened class
    // name each prevent a match.
    struct Case {
        const char* className;
        const char* title;
        Window expected;
    } cases[] = {
        {"#32770", "Trelvikv1.0", panel},
        {"Other", "Trelvikv1.0", otherClass},
        {"#32770", "Trelvik", unversioned},
        {"#32770", "Legacy", hiddenLegacy},
        {"Framed", "Inside", client},
        {nullptr, "Inside", client},
        {"#32770", "Framed panel", framedPanel},
        {nullptr, "Framed panel", framedPanel},
        {"mutter-x11-frames", "Framed panel", 0},
        {"#32770", "trelvikv1.0", 0},
        {"#32770", "Trelvikv1.0 ", 0},
        {"#3277", "Trelvikv1.0", 0},
        {"#32770", "Nowhere", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x11::findTopLevelWindow(display_, c.className, c.title), c.expected)
            << (c.className ? c.className : "(any class)") << " / " << c.title;
    }
    // The same through a connection of its own, as any thread calls it.
    EXPECT_EQ(x11::FindWindowA("#32770", "Trelvikv1.0"), panel);
}

TEST_F(WindowLookup, TopmostMatchWins)
{
    const Window lower = topLevel();
    name(lower, "#32770", "Twin");
    // New windows are stacked on top of their siblings, so upper starts above lower. Raising lower
    // then reverses the answer, which shows that stacking decides and not age.
    const Window upper = topLevel();
    name(upper, "#32770", "Twin");
    XSync(display_, False);
    EXPECT_EQ(x11::findTopLevelWindow(display_, "#32770", "Twin"), upper);
    XRaiseWindow(display_, lower);
    XSync(display_, False);
    EXPECT_EQ(x11::findTopLevelWindow(display_, "#32770", "Twin"), lower);
}

TEST_F(WindowLookup, WindowsThatAreGoneAreNotFound)
{
    const Window window = topLevel();
    name(window, "#32770", "Brief");
    XSync(display_, False);
    // Proves the window could be found, so that the 0 after its destruction means something.
    ASSERT_EQ(x11::findTopLevelWindow(display_, "#32770", "Brief"), window);
    XDestroyWindow(display_, window);
    XSync(display_, False);
    EXPECT_EQ(x11::findTopLevelWindow(display_, "#32770", "Brief"), 0u);
    // The server answers requests for a destroyed id with BadWindow, and Xlib's default error
    // handler would end the process. The readers are expected to return an empty optional instead.
    EXPECT_FALSE(x11::readWindowClass(display_, window).has_value());
    EXPECT_FALSE(x11::readWindowTitle(display_, window).has_value());
}

} // namespace
