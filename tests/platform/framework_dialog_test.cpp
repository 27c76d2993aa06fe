// The dialog framework on a display: dialogs from templates, the message
// map, the standard keys and the close box, control messages, tray icons,
// and the window calls, timers and message boxes from other threads.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/framework/dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/notify_icon.h"
#include "platform/framework/timers.h"
#include "platform/framework/ui_thread.h"
#include "platform/desktop/win_app.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_messages.h"
#include "platform/x11/window_commands.h"

#include "framework_test_support.h"
#include "framework_x11_probe.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using support::answerNextMessageBox;
using support::runWhileOpen;
using support::waitUntil;

namespace {

// Runs the framework against real windows: most tests open a modal ProbeDialog with runWhileOpen,
// drive it from a callback while it is open, and end it with a code that comes back as the result.
// The dialog's message map writes what reaches it into a log and a tick table, which the callbacks
// then compare. Callbacks run on the user-interface thread, so where a worker takes part, that
// thread has to keep handling events until the worker has finished. The one Application made in
// main serves all tests, and the thread test stays first because it needs the first carried-over
// call to come from a worker.
constexpr int IDC_GO = 101;
constexpr int IDC_BOX = 102;
constexpr int IDC_LIST = 103;
constexpr UINT WM_PROBE = WM_USER + 5;

constexpr DWORD tab = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// The order here is the tab order the tests expect: button, check box, list. It differs on purpose
// from the order on screen, where the list stands beside the button in the top row, so a tab order
// taken from positions would fail. The label lacks WS_TABSTOP and sits between two tab stops to
// show that it is skipped.
constexpr DialogItemTemplate probeItems[] = {
    {IDC_GO, ControlKind::PushButton, tab, 5, 5, 40, 14, "Go"},
    {-1, ControlKind::Static, WS_CHILD | WS_VISIBLE, 50, 25, 40, 8, "Label"},
    {IDC_BOX, ControlKind::CheckBox, tab | BS_AUTOCHECKBOX, 5, 25, 40, 10, "Box"},
    {IDC_LIST, ControlKind::ComboBox, tab | CBS_DROPDOWNLIST, 50, 5, 40, 14, nullptr},
};
// Position and size are in dialog units; BuildsTheTemplate converts the same four numbers to
// pixels for comparison, so a change here must be repeated there.
const DialogTemplate probeTemplate{
    WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_APPWINDOW, 10, 20, 100, 50, "Probe", "Sans", 9, probeItems};

// A dialog that records which handlers its message map calls. Tests steer it through the public
// fields, which they set before opening it, and read the records while it is open or after it has
// closed.
class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(probeTemplate) {}

    std::vector<std::string> log;
    // Ticks counted per timer id. Reading an id that has not ticked yet inserts a zero, so tests
    // may compare counts before the first tick.
    std::map<UINT_PTR, int> ticks;
    // Thread of the latest tick; until one arrives it holds the default id, which equals no
    // running thread.
    std::thread::id tickThread;
    // When false, OnSysCommand logs the command but withholds it from CDialog, so a close request
    // leaves the dialog open.
    bool passSysCommandOn = true;
    std::function<void(ProbeDialog&)> duringInit;

    // The cast is unchecked: T must be the class of the control built for that id or one of its
    // bases. QWidget fits them all.
    template <class T>
    T* item(int id) { return static_cast<T*>(dialogItem(id)); }

protected:
    BOOL OnInitDialog() override
    {
        // Calling an empty std::function throws, and most tests leave the hook unset.
        if (duringInit)
            duringInit(*this);
        return TRUE;
    }

    const MessageMap& GetMessageMap() const override
    {
        // Built on the first call and shared by all ProbeDialogs, which works because the entries
        // name member functions and not a particular object. Entries are tried in order, so moving
        // one can change which handler runs.
        static const MessageMap map{
            mapCommand(BN_CLICKED, IDC_GO, &ProbeDialog::OnGo),
            // Never reached: the entry above matches first.
            mapCommand(BN_CLICKED, IDC_GO, &ProbeDialog::OnGoAgain),
            mapCommand(CBN_SELCHANGE, IDC_LIST, &ProbeDialog::OnListChanged),
            mapSysCommand(&ProbeDialog::OnSysCommand),
            mapTimer(&ProbeDialog::OnTimer),
            mapMessage(WM_PROBE, &ProbeDialog::OnProbe),
        };
        return map;
    }

private:
    void OnGo() { log.push_back("go"); }
    void OnGoAgain() { log.push_back("go again"); }
    void OnListChanged() { log.push_back("list"); }
    void OnSysCommand(UINT command, LPARAM lParam)
    {
        // Logged before handing on, so the record exists even when the default processing ends the
        // dialog.
        log.push_back("syscommand " + std::to_string(command));
        if (passSysCommandOn)
            CDialog::OnSysCommand(command, lParam);
    }
    void OnTimer(UINT_PTR id)
    {
        ++ticks[id];
        tickThread = std::this_thread::get_id();
        // A timer that stops itself from its own tick.
        if (id == 3)
            KillTimer(m_hWnd, 3);
    }
    // Weights the two parameters differently so that a mix-up shows: 4 and 2 give 42, swapped they
    // would give 24.
    LRESULT OnProbe(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) * 10 + lParam; }
};

// Delivers the key straight to the widget, without the display server. sendEvent returns only
// after the key has been handled, so callers can check the effect on the next line; it does not
// take ownership, so the event may live on the stack.
void pressKey(QWidget* target, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

// First in this program, so that the first call ever carried over comes
// from a worker: posted or waited for, it runs on the user-interface thread.
TEST(UiThread, CallsFromAWorkerRunOnTheUserInterfaceThread)
{
    std::atomic<bool> postedOnUi{false}, waitedOnUi{false}, workerDone{false};
    std::thread worker([&] {
        postToUiThread([&] { postedOnUi = onUiThread(); });
        runOnUiThread([&] { waitedOnUi = onUiThread(); });
        workerDone = true;
    });
    // Events must be handled before the join: the worker waits inside runOnUiThread for this
    // thread, and joining first would leave both waiting for each other.
    pumpEventsUntil([&] { return workerDone.load(); }, 10);
    worker.join();
    EXPECT_TRUE(postedOnUi);
    EXPECT_TRUE(waitedOnUi);
}

TEST(Dialog, BuildsTheTemplate)
{
    ProbeDialog dialog;
    const int result = runWhileOpen(dialog, [&] {
        QWidget* window = dialog.widget();
        EXPECT_EQ(window->windowTitle(), "Probe");
        // The probe gives an optional, so a missing window class fails the comparison as well as a
        // wrong one.
        EXPECT_EQ(probe::windowClass(dialog.GetSafeHwnd()), std::optional<std::string>("#32770"));
        EXPECT_EQ(probe::windowTitle(dialog.GetSafeHwnd()), std::optional<std::string>("Probe"));

        // The expected pixels come from the dialog's own base units, so the test holds whatever
        // size the font has on this machine.
        const DialogBaseUnits units = dialog.baseUnits();
        const PixelBox place = dialogBoxToPixels(10, 20, 100, 50, units);
        EXPECT_EQ(window->pos(), QPoint(place.x, place.y));
        EXPECT_EQ(window->size(), QSize(place.width, place.height));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        const PixelBox go = dialogBoxToPixels(5, 5, 40, 14, units);
        EXPECT_EQ(dialog.item<QWidget>(IDC_GO)->geometry(), QRect(go.x, go.y, go.width, go.height));

        // Focus starts on the first tab stop; Tab follows the template and
        // passes over the label.
        auto* go_ = dialog.item<QPushButton>(IDC_GO);
        EXPECT_EQ(window->focusWidget(), go_);
        pressKey(go_, Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), dialog.item<QWidget>(IDC_BOX));
        pressKey(window->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), dialog.item<QWidget>(IDC_LIST));
        // The list is the last tab stop, so this Tab wraps round to the button.
        pressKey(window->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window->focusWidget(), go_);
        dialog.EndDialog(7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(dialog.widget(), nullptr) << "the window goes with DoModal";
}

TEST(Dialog, EndDialogDuringInitNeverShowsTheWindow)
{
    ProbeDialog dialog;
    // Starts as true so that the test also fails if the hook never runs.
    bool shown = true;
    dialog.duringInit = [&](ProbeDialog& d) {
        d.EndDialog(3);
        shown = d.widget()->isVisible();
    };
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_FALSE(shown);
}

TEST(Dialog, MessageMapRoutesToTheFirstMatchingEntry)
{
    ProbeDialog dialog;
    const int result = runWhileOpen(dialog, [&] {
        // click() calls the handler before it returns. A single "go" in the log shows that the
        // second entry for the same button stayed unused.
        dialog.item<QAbstractButton>(IDC_GO)->click();
        EXPECT_EQ(dialog.log, std::vector<std::string>{"go"});
        EXPECT_EQ(dialog.SendMessage(WM_PROBE, 4, 2), 42);

        // Selecting by message notifies nobody; a choice by the user does.
        dialog.log.clear();
        // Index -1 appends, so the list reads a, b, c and the selection checks below can count on
        // that order.
        for (const char* text : {"a", "b", "c"})
            dialog.SendDlgItemMessage(IDC_LIST, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        dialog.SendDlgItemMessage(IDC_LIST, CB_SETCURSEL, 0, 0);
        EXPECT_TRUE(dialog.log.empty());
        // Down moves the selection from item 0, set by message above, to item 1; this is a real
        // change and so gives one notification.
        pressKey(dialog.item<QComboBox>(IDC_LIST), Qt::Key_Down);
        EXPECT_EQ(dialog.SendDlgItemMessage(IDC_LIST, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(dialog.log, std::vector<std::string>{"list"});

        // A command nobody maps goes to the default processing: OK ends.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
}

TEST(Dialog, StandardKeys)
{
    // Each case names the focused control, the key, the expected result and the expected log. The
    // result 5 is the code the callback itself uses, so it stands for a key that left the dialog
    // open.
    struct Case {
        const char* name;
        int focus;
        Qt::Key key;
        int result;
        std::vector<std::string> log;
    } cases[] = {
        {"Escape anywhere", IDC_BOX, Qt::Key_Escape, IDCANCEL, {}},
        {"Enter on a list", IDC_LIST, Qt::Key_Return, IDOK, {}},
        {"Enter on a check box", IDC_BOX, Qt::Key_Enter, IDOK, {}},
        {"Enter on a push button presses it", IDC_GO, Qt::Key_Return, 5, {"go"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDialog dialog;
        const int result = runWhileOpen(dialog, [&] {
            QWidget* target = dialog.item<QWidget>(c.focus);
            target->setFocus();
            pressKey(target, c.key);
            // Still open when the key was not meant to close it.
            if (dialog.widget()->isVisible())
                dialog.EndDialog(5);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.log, c.log);
    }
}

TEST(Dialog, CloseBoxIsTheSystemCloseCommand)
{
    // Kept, the close command is only logged and the dialog stays open until the callback ends it
    // with 9. Handed on, the default processing ends it with IDCANCEL. The log is the same in both
    // cases.
    for (bool passOn : {false, true}) {
        SCOPED_TRACE(passOn ? "handed on" : "kept");
        ProbeDialog dialog;
        dialog.passSysCommandOn = passOn;
        const int result = runWhileOpen(dialog, [&] {
            dialog.widget()->close();
            if (dialog.widget()->isVisible())
                dialog.EndDialog(9);
        });
        EXPECT_EQ(dialog.log, std::vector<std::string>{"syscommand " + std::to_string(SC_CLOSE)});
        EXPECT_EQ(result, passOn ? IDCANCEL : 9);
    }
}

TEST(Dialog, ControlMessages)
{
    ProbeDialog dialog;
    runWhileOpen(dialog, [&] {
        auto* list = dialog.item<QComboBox>(IDC_LIST);
        auto send = [&](UINT message, WPARAM wParam, const char* text = nullptr) {
            return dialog.SendDlgItemMessage(IDC_LIST, message, wParam, reinterpret_cast<LPARAM>(text));
        };
        // The list grows as Shift; Ctrl, Shift; Ctrl, Alt, Shift. Index 5 is then beyond the three
        // items and is refused without inserting, and -1 appends F1 at index 3.
        EXPECT_EQ(send(CB_INSERTSTRING, 0, "Shift"), 0);
        EXPECT_EQ(send(CB_GETCURSEL, 0), CB_ERR) << "inserting selects nothing";
        EXPECT_EQ(send(CB_INSERTSTRING, 0, "Ctrl"), 0);
        EXPECT_EQ(send(CB_INSERTSTRING, 1, "Alt"), 1);
        EXPECT_EQ(send(CB_INSERTSTRING, 5, "late"), CB_ERR);
        EXPECT_EQ(send(CB_INSERTSTRING, static_cast<WPARAM>(-1), "F1"), 3);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, QStringList({"Ctrl", "Alt", "Shift", "F1"}));
        EXPECT_EQ(send(CB_SETCURSEL, 2), 2);
        EXPECT_EQ(send(CB_GETCURSEL, 0), 2);
        // With four items the valid indexes are 0 to 3, so 4 is the first one out of range.
        EXPECT_EQ(send(CB_SETCURSEL, 4), CB_ERR);
        EXPECT_EQ(send(CB_GETCURSEL, 0), CB_ERR) << "out of range clears the selection";

        EXPECT_EQ(dialog.SendDlgItemMessage(IDC_BOX, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        dialog.SendDlgItemMessage(IDC_BOX, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_EQ(dialog.SendDlgItemMessage(IDC_BOX, BM_GETCHECK, 0, 0), BST_CHECKED);
        // Asks the widget as well, so that a message pair that merely agreed with itself would not
        // pass.
        EXPECT_TRUE(dialog.item<QCheckBox>(IDC_BOX)->isChecked());
        dialog.EndDialog(IDOK);
    });
}

// A tray icon of the window is found by its id among the window's
// children, and only our own icons count: a QSystemTrayIcon that something
// else put on the window is neither changed nor deleted.
TEST(NotifyIcons, IdsNameOnlyOurIconsOfTheWindow)
{
    ProbeDialog dialog;
    runWhileOpen(dialog, [&] {
        // Made a child of the window, exactly where the framework looks for its own icons, so a
        // search by type alone would find it.
        auto* foreign = new QSystemTrayIcon(dialog.widget());
        foreign->setToolTip("foreign");
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = dialog.GetSafeHwnd();
        // Only the tip is marked as valid, so these calls concern no picture and no callback
        // message.
        data.uFlags = NIF_TIP;
        auto call = [&](DWORD action, UINT id, const char* tip) {
            data.uID = id;
            std::snprintf(data.szTip, sizeof data.szTip, "%s", tip);
            return Shell_NotifyIconA(action, &data);
        };
        // Id 0 is tried too, because a lookup that took a missing id for zero would hit the
        // foreign icon.
        for (UINT id : {0u, 1u}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(call(NIM_MODIFY, id, "changed")) << "no icon of ours yet";
            EXPECT_FALSE(call(NIM_DELETE, id, ""));
        }
        call(NIM_ADD, 1, "ours");
        EXPECT_FALSE(call(NIM_ADD, 1, "again")) << "the id is taken";
        EXPECT_TRUE(call(NIM_MODIFY, 1, "changed"));
        QStringList tips;
        for (QSystemTrayIcon* icon : dialog.widget()->findChildren<QSystemTrayIcon*>())
            tips << icon->toolTip();
        // Sorted so that the check does not depend on the order of the children.
        tips.sort();
        EXPECT_EQ(tips, QStringList({"changed", "foreign"}));
        EXPECT_TRUE(call(NIM_DELETE, 1, ""));
        EXPECT_FALSE(call(NIM_DELETE, 1, ""));
        EXPECT_EQ(dialog.widget()->findChildren<QSystemTrayIcon*>(), QList<QSystemTrayIcon*>{foreign});
        dialog.EndDialog(IDOK);
    });
}

TEST(WindowCalls, WorkFromAWorkerThread)
{
    ProbeDialog dialog;
    std::string textSeen;
    // Neither this value nor the TRUE below is what the test expects, so a call that never ran
    // cannot pass.
    LRESULT checkSeen = -1;
    BOOL postToNobody = TRUE;
    const int result = runWhileOpen(dialog, [&] {
        const HWND window = dialog.GetSafeHwnd();
        // The window handle is captured by value because the thread outlives this callback. The
        // results are captured by reference and belong to the test body, which reads them only
        // after the dialog has closed.
        std::thread worker([&, window] {
            SetDlgItemTextA(window, IDC_GO, "Worker");
            char buffer[32] = {};
            SendDlgItemMessageA(window, IDC_GO, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
            textSeen = buffer;
            SendDlgItemMessageA(window, IDC_BOX, BM_SETCHECK, BST_CHECKED, 0);
            checkSeen = SendDlgItemMessageA(window, IDC_BOX, BM_GETCHECK, 0, 0);
            // The next handle value belongs to no window here, so the post must report failure. It
            // has to come before the closing post, after which the test may already be reading the
            // results.
            postToNobody = PostMessageA(window + 1, WM_CLOSE, 0, 0);
            // Ends the dialog: WM_CLOSE is Cancel.
            PostMessageA(window, WM_CLOSE, 0, 0);
        });
        // Detached, not joined: the worker's calls touch widgets and need this thread back at its
        // events, which a join here would prevent.
        worker.detach();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(textSeen, "Worker");
    EXPECT_EQ(checkSeen, BST_CHECKED);
    EXPECT_EQ(postToNobody, FALSE);
}

TEST(Timers, TickPerWindowAndIdOnTheUserInterfaceThread)
{
    ProbeDialog dialog;
    runWhileOpen(dialog, [&] {
        const HWND window = dialog.GetSafeHwnd();
        EXPECT_EQ(SetTimer(window, 1, 10), 1u);
        // Started from a worker (which waits for this thread to set it up),
        // delivered on this thread.
        std::atomic<UINT_PTR> started{0};
        std::thread([window, &started] { started = SetTimer(window, 2, 10); }).detach();
        // Also keeps the callback from going on to its end while the worker still has to write to
        // its local variable.
        ASSERT_TRUE(waitUntil([&] { return started.load() == 2; }));
        ASSERT_TRUE(waitUntil([&] { return dialog.ticks[1] >= 3 && dialog.ticks[2] >= 3; }));
        EXPECT_EQ(dialog.tickThread, std::this_thread::get_id());

        EXPECT_EQ(KillTimer(window, 1), TRUE);
        EXPECT_EQ(KillTimer(window, 1), FALSE);
        const int stoppedAt = dialog.ticks[1];
        // Timer 2 serves as the clock for what follows: if it stands at 3, the test waits until 8.
        // With equal intervals that leaves time for a stray tick of timer 1, or a second one of
        // timer 3, to show up.
        const int secondAt = dialog.ticks[2];
        EXPECT_EQ(SetTimer(window, 3, 10), 3u);
        ASSERT_TRUE(waitUntil([&] { return dialog.ticks[2] >= secondAt + 5; }));
        EXPECT_EQ(dialog.ticks[1], stoppedAt);
        EXPECT_EQ(dialog.ticks[3], 1) << "a timer killed in its own tick ticks once";
        EXPECT_EQ(SetTimer(window + 1, 1, 10), 0u) << "not a window of ours";
        dialog.EndDialog(IDOK);
    });
    // The window's timers went with it.
    EXPECT_EQ(KillTimer(dialog.GetSafeHwnd(), 2), FALSE);
}

// The application object of this test program; InitInstance is not run.
class TestApp : public CWinApp {
public:
    BOOL InitInstance() override { return FALSE; }
} testApp;

TEST(MessageBoxes, FrameworkBoxBlocksItsWorkerAndCarriesTheAppName)
{
    ProbeDialog dialog;
    // Gives the message box a main window to sit over. It points at a local dialog, so it is reset
    // below before the dialog is destroyed.
    testApp.m_pMainWnd = &dialog;
    std::atomic<bool> returned{false};
    std::atomic<int> answer{0};
    // Shows that the callback ran; otherwise the expectations inside it could be skipped
    // unnoticed.
    bool answered = false;
    runWhileOpen(dialog, [&] {
        // Set up before the worker starts, so that the box cannot appear with nobody ready to
        // answer it.
        answerNextMessageBox([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "framework_dialog_test");
            EXPECT_EQ(box->text(), "Codec missing");
            // MB_OK names no icon; AfxMessageBox adds the warning sign itself, unlike MessageBoxA
            // in the next test.
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(box->parentWidget(), dialog.widget()) << "over the main window while it shows";
            EXPECT_FALSE(returned) << "the worker waits for OK";
            answered = true;
        });
        std::thread([&] {
            // The answer is stored before the flag, so once the flag is seen the answer is there
            // to check.
            answer = AfxMessageBox("Codec missing", MB_OK);
            returned = true;
        }).detach();
        EXPECT_TRUE(waitUntil([&] { return returned.load(); }));
        dialog.EndDialog(IDOK);
    });
    testApp.m_pMainWnd = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, IDOK);
}

TEST(MessageBoxes, OwnedBoxSitsOverItsWindow)
{
    ProbeDialog dialog;
    bool answered = false;
    runWhileOpen(dialog, [&] {
        // Must come first, because MessageBoxA below blocks this very thread until the box is
        // answered.
        answerNextMessageBox([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("帮助"));
            EXPECT_EQ(box->text(), "text");
            EXPECT_EQ(box->parentWidget(), dialog.widget());
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            answered = true;
        });
        EXPECT_EQ(MessageBoxA(dialog.GetSafeHwnd(), "text", "帮助", MB_OK), IDOK);
        dialog.EndDialog(IDOK);
    });
    EXPECT_TRUE(answered);
}

TEST(WindowCommands, ShowReachesAHiddenOrUnmappedWindowThroughX)
{
    ProbeDialog dialog;
    runWhileOpen(dialog, [&] {
        const HWND window = dialog.GetSafeHwnd();
        using probe::MapState;
        // Builds a condition for waitUntil that asks for the window's map state afresh each time.
        // Mapping takes effect in the display server some time after the call, so a single
        // immediate check could see the old state.
        auto is = [window](MapState state) { return [window, state] { return probe::mapState(window) == state; }; };
        ASSERT_TRUE(waitUntil(is(MapState::Viewable)));

        // Hidden by the program, shown by a request as from another process.
        ShowWindow(window, SW_HIDE);
        ASSERT_TRUE(waitUntil(is(MapState::Unmapped)));
        ASSERT_TRUE(x11::sendShowWindow(window, SW_SHOW));
        EXPECT_TRUE(waitUntil(is(MapState::Viewable)));

        // Unmapped behind the program's back: shown means mapped again.
        probe::unmap(window);
        ASSERT_TRUE(waitUntil(is(MapState::Unmapped)));
        ASSERT_TRUE(x11::sendShowWindow(window, SW_RESTORE));
        EXPECT_TRUE(waitUntil(is(MapState::Viewable)));
        dialog.EndDialog(IDOK);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any test runs, since widgets cannot be created without an application
    // object, and it outlives them all.
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
