// The panel's tray icon inside the program, where the icon object can be
// looked at; what the user sees of it in a real tray is shown with the real
// program (tray_and_hotkeys_test).

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/crec_dlg.h"
#include "platform/framework/icons.h"
#include "platform/framework/ui_thread.h"
#include "platform/framework/window_calls.h"
#include "shared/resource_ids.h"

#include "../platform/framework_test_support.h"
#include "panel_test_support.h"

using namespace platform;
using support::runWhileOpen;
using support::waitUntil;

namespace {

QSystemTrayIcon* trayIconOf(CrecDlg& panel)
{
    return panel.widget()->findChild<QSystemTrayIcon*>();
}

// No tray runs on this display: the icon is still kept, with its image
// and tooltip, and the panel works.
TEST(PanelTray, IdleIconWithTheCaptionAsTooltip)
{
    support::enterFolderWithCodec();
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        support::EndDialogOnExit end(panel);
        QSystemTrayIcon* icon = trayIconOf(panel);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->toolTip(), "Trelvikv1.0");
        EXPECT_EQ(icon->icon().cacheKey(), iconImage(LoadIconA(IDI_PANEL)).cacheKey());
        EXPECT_TRUE(icon->contextMenu() == nullptr) << "no menu";
    });
}

// Only a left or a right press brings the hidden panel back.
TEST(PanelTray, PressesThatRestoreThePanel)
{
    support::enterFolderWithCodec();
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        support::EndDialogOnExit end(panel);
        QWidget* window = panel.widget();
        const HWND handle = panel.GetSafeHwnd();
        const struct {
            LPARAM mouse;
            bool restores;
        } presses[] = {{WM_MOUSEMOVE, false}, {WM_LBUTTONUP, false}, {WM_LBUTTONDBLCLK, false},
                       {WM_MBUTTONDOWN, false}, {WM_LBUTTONDOWN, true},  {WM_RBUTTONDOWN, true}};
        for (const auto& press : presses) {
            SCOPED_TRACE(press.mouse);
            panel.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            ASSERT_FALSE(window->isVisible()) << "hidden, not minimised";
            EXPECT_FALSE(window->isMinimized());
            PostMessageA(handle, WM_TRAYNOTIFY, 0, press.mouse);
            // Posted after it, so handled after it.
            bool handled = false;
            postToUiThread([&] { handled = true; });
            ASSERT_TRUE(waitUntil([&] { return handled; }));
            EXPECT_EQ(window->isVisible(), press.restores);
            ShowWindow(handle, SW_SHOW);
        }
    });
}

// The close box removes the icon before the panel closes.
TEST(PanelTray, CloseRemovesTheIconFirst)
{
    support::enterFolderWithCodec();
    CrecDlg panel;
    bool panelOpenWhenIconWent = false;
    const int result = runWhileOpen(panel, [&] {
        QObject::connect(trayIconOf(panel), &QObject::destroyed,
                         [&] { panelOpenWhenIconWent = panel.widget() && panel.widget()->isVisible(); });
        panel.widget()->close();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(panelOpenWhenIconWent);
}

} // namespace
