// The Start button's elapsed time on a Wayland desktop, where the desktop's
// sharing dialog stands between Start and the first picture: the panel runs
// in this process, and the test portal answers its dialog only after a while,
// as a user who takes time to choose does.

#include <QAbstractButton>

#include <gtest/gtest.h>

#include "app/crec_dlg.h"
#include "capture/recording_thread.h"
#include "platform/desktop/win_app.h"
#include "platform/framework/window_calls.h"
#include "shared/recording_state.h"
#include "shared/resource_ids.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/platform/avifile/avi_probe.h"
#include "tests/platform/framework_test_support.h"
#include "tests/wayland/client_count.h"

#include <unistd.h>

#include <fstream>
#include <string>

using namespace platform;
using support::runWhileOpen;
using support::waitUntil;

namespace {

std::string caption(int id)
{
    char text[64] = {};
    SendDlgItemMessageA(recordingState.dialogWindow, id, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

void press(CrecDlg& panel, int id)
{
    static_cast<QAbstractButton*>(panel.dialogItem(id))->click();
}

// The dialog is answered 4 s after Start; the caption reads 0:2 two seconds
// after the first picture, so the file then holds at least two seconds of
// frames at the panel's 15 a second.
TEST(WaylandElapsedTime, CountsFromTheFirstPictureNotFromStart)
{
    const e2e::fs::path folder = e2e::makeFolder("elapsed");
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::ofstream(wayland_test::portalFile("answer")) << "wait 4000\n";
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        SendDlgItemMessageA(recordingState.dialogWindow, IDC_RECORD_SOUND, BM_SETCHECK, BST_UNCHECKED, 0);
        press(panel, IDC_START);
        ASSERT_TRUE(waitUntil([] { return caption(IDC_START) == "0:2"; }));
        press(panel, IDC_STOP);
        ASSERT_TRUE(waitUntil([] { return !recordingThreadActive(); }));
        panel.EndDialog(IDCANCEL);
    });
    const auto files = e2e::aviFiles(folder);
    ASSERT_EQ(files.size(), 1u) << "the dialog was answered";
    EXPECT_GE(avi_test::packets(files[0], "v").size(), 30u) << "frame numbers of two seconds";
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
