// The real panel in this process, where its button captions can be read:
// the elapsed time while recording, the finishing caption after Stop, the
// idle captions once the file is complete, and Start and Stop where they
// must do nothing.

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

#include <unistd.h>

#include <chrono>

using namespace platform;
using support::runWhileOpen;
using support::waitUntil;

namespace {

class PanelRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = e2e::makeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }

    std::string caption(int id)
    {
        char text[64] = {};
        SendDlgItemMessageA(recordingState.dialogWindow, id, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // What a click on the control does.
    void press(CrecDlg& panel, int id) { static_cast<QAbstractButton*>(panel.dialogItem(id))->click(); }

    // The harness has no sound server.
    void soundOff() { SendDlgItemMessageA(recordingState.dialogWindow, IDC_RECORD_SOUND, BM_SETCHECK, BST_UNCHECKED, 0); }

    e2e::fs::path folder;
};

TEST_F(PanelRecording, CaptionsFollowTheRecordingFromStartToTheCompleteFile)
{
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        soundOff();
        press(panel, IDC_STOP);
        EXPECT_EQ(caption(IDC_START), "开始") << "Stop while idle changes nothing";
        EXPECT_FALSE(recordingThreadActive());

        press(panel, IDC_START);
        EXPECT_TRUE(recordingThreadActive());
        ASSERT_TRUE(waitUntil([&] { return caption(IDC_START) != "开始"; }));
        EXPECT_EQ(caption(IDC_START), "0:1") << "the first tick";
        // Start while recording changes nothing: the count goes on.
        press(panel, IDC_START);
        ASSERT_TRUE(waitUntil([&] { return caption(IDC_START) != "0:1"; }));
        EXPECT_EQ(caption(IDC_START), "0:2");

        press(panel, IDC_STOP);
        EXPECT_EQ(caption(IDC_START), "正在保存…");
        EXPECT_EQ(recordingState.stopRequested.load(), StopState::stopped);
        ASSERT_TRUE(waitUntil([] { return !recordingThreadActive(); }));
        EXPECT_EQ(caption(IDC_START), "开始");
        EXPECT_EQ(caption(IDC_STOP), "停止");
        EXPECT_EQ(caption(IDC_START), "开始") << "no tick after Stop";
        panel.EndDialog(IDCANCEL);
    });
    const auto files = e2e::aviFiles(folder);
    ASSERT_EQ(files.size(), 1u) << "one recording";
    EXPECT_GE(avi_test::packets(files[0], "v").size(), 15u);
}

// The thread completing a file cannot end before this thread has handled
// the caption it puts back, so right after Stop it is always still running.
TEST_F(PanelRecording, AStartWhileTheFileIsCompletedIsTakenOnceItIsCompleteAndAStopWithdrawsIt)
{
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        soundOff();
        press(panel, IDC_START);
        ASSERT_TRUE(waitUntil([&] { return caption(IDC_START) == "0:1"; }));
        press(panel, IDC_STOP);
        ASSERT_TRUE(recordingThreadActive());
        press(panel, IDC_START);
        EXPECT_EQ(recordingState.stopRequested.load(), StopState::stopped) << "held, not begun beside the first";
        EXPECT_EQ(caption(IDC_START), "正在保存…") << "the panel still says it is saving";
        // The held Start begins the second recording after the first file
        // is complete, and counts from its own first picture.
        ASSERT_TRUE(waitUntil([] { return recordingState.stopRequested.load() == StopState::recording; }));
        ASSERT_TRUE(waitUntil([&] { return caption(IDC_START) == "0:1"; }));
        ASSERT_EQ(e2e::aviFiles(folder).size(), 2u);

        // Stop, Start while that file is completed, Stop: the Start is
        // withdrawn and nothing more is recorded.
        press(panel, IDC_STOP);
        ASSERT_TRUE(recordingThreadActive());
        press(panel, IDC_START);
        press(panel, IDC_STOP);
        ASSERT_TRUE(waitUntil([] { return !recordingThreadActive(); }));
        // Time for a wrongly kept Start to begin, had it been kept.
        const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        waitUntil([&] { return std::chrono::steady_clock::now() > quiet || recordingThreadActive(); });
        EXPECT_FALSE(recordingThreadActive());
        EXPECT_EQ(recordingState.stopRequested.load(), StopState::stopped);
        EXPECT_EQ(caption(IDC_START), "开始");
        panel.EndDialog(IDCANCEL);
    });
    const auto files = e2e::aviFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_GE(avi_test::packets(file, "v").size(), 15u);
        EXPECT_EQ(avi_test::decodeErrors(file), "");
    }
}

// Start and Stop at once, at each position of the frame-rate list; each
// recording in a folder of its own, as they may begin in the same second.
TEST_F(PanelRecording, StopBeforeTheFirstFrameGivesAFileWithAVideoStreamAndNoFrames)
{
    const std::pair<int, const char*> rates[] = {{0, "8/1"}, {1, "15/1"}, {2, "25/1"}};
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        soundOff();
        for (const auto& [position, rate] : rates) {
            const e2e::fs::path place = folder / std::to_string(position);
            e2e::fs::create_directory(place);
            ASSERT_EQ(chdir(place.c_str()), 0);
            SendDlgItemMessageA(recordingState.dialogWindow, IDC_FRAME_RATE, CB_SETCURSEL, position, 0);
            press(panel, IDC_START);
            press(panel, IDC_STOP);
            ASSERT_TRUE(waitUntil([] { return !recordingThreadActive(); }));
        }
        panel.EndDialog(IDCANCEL);
    });
    for (const auto& [position, rate] : rates) {
        SCOPED_TRACE(rate);
        const auto files = e2e::aviFiles(folder / std::to_string(position));
        ASSERT_EQ(files.size(), 1u);
        const auto video = avi_test::streamValues(files[0], "v:0");
        EXPECT_EQ(video.at("codec_name"), "h264");
        EXPECT_EQ(video.at("r_frame_rate"), rate);
        EXPECT_TRUE(avi_test::packets(files[0], "v").empty());
        // Nothing to decode; the file itself reads without a complaint.
        const avi_test::CommandResult probe =
            avi_test::run("ffprobe -v error -show_format -show_streams " + avi_test::quoted(files[0]));
        EXPECT_EQ(probe.exitCode, 0);
        EXPECT_EQ(probe.errors, "");
    }
}

// Sound asked for where there is no sound input: the recording goes ahead
// without sound, and the sound box is unticked at Start so that the panel
// shows what is being recorded.
TEST_F(PanelRecording, WithoutASoundInputStartUnticksTheSoundBox)
{
    e2e::AlsaConfiguration noInput("tests/platform/wavein/no_capture.conf");
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        auto soundBox = [] {
            return SendDlgItemMessageA(recordingState.dialogWindow, IDC_RECORD_SOUND, BM_GETCHECK, 0, 0);
        };
        ASSERT_EQ(soundBox(), BST_CHECKED) << "ticked as the panel starts";
        press(panel, IDC_START);
        EXPECT_EQ(soundBox(), BST_UNCHECKED);
        EXPECT_EQ(recordingState.recordAudio, 0);
        ASSERT_TRUE(waitUntil([&] { return caption(IDC_START) == "0:1"; }));
        press(panel, IDC_STOP);
        ASSERT_TRUE(waitUntil([] { return !recordingThreadActive(); }));
        EXPECT_EQ(soundBox(), BST_UNCHECKED) << "the box stays as Start left it";
        panel.EndDialog(IDCANCEL);
    });
    const auto files = e2e::aviFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(avi_test::run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " +
                            avi_test::quoted(files[0])).out,
              "video\n");
    EXPECT_FALSE(avi_test::packets(files[0], "v").empty());
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
