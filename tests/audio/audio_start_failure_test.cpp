// When the sound input cannot be used as a recording starts, a message box
// says so and, once it is closed, the program ends with exit code 1 and
// leaves no empty recording behind. Each
// case runs in a child process of its own with an ALSA configuration that
// has no sound input, or one that refuses 16-bit PCM.
#include "audio/wave_capture.h"
#include "platform/avifile/avifile.h"
#include "platform/desktop/win_app.h"
#include "shared/recording_state.h"
#include "tests/platform/framework_test_support.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace platform;

RecordingState recordingState;

namespace {

// The application object of this test program; InitInstance is not run.
class TestApp : public CWinApp {
public:
    BOOL InitInstance() override { return FALSE; }
} testApp;

std::string recordingPath()
{
    const char* dir = std::getenv("HARNESS_DIR");
    return std::string(dir ? dir : "/tmp") + "/failure.avi";
}

// In the child: a recording's file is open when the sound starts on a
// worker thread; the message box's text is printed as it is answered, and
// the events are handled until the program ends.
[[noreturn]] void startSoundWith(const char* alsaConfiguration)
{
    setenv("ALSA_CONFIG_PATH", (std::string(TRELVIK_SOURCE_DIR) + "/" + alsaConfiguration).c_str(), 1);
    avifile::AVIFileInit();
    avifile::AVIFileOpenA(&recordingState.aviFile, recordingPath().c_str(), avifile::OF_WRITE | avifile::OF_CREATE,
                          nullptr);
    support::answerNextMessageBox([](QMessageBox* box) {
        std::fprintf(stderr, "box: [%s]\n", box->text().toUtf8().constData());
    });
    std::thread([] { startAudioCapture(*new SoundCapture(*new PictureTimes)); }).detach();
    support::waitUntil([] { return false; });
    std::fprintf(stderr, "the program did not end\n");
    std::exit(3);
}

} // namespace

TEST(AudioStartFailure, NoSoundInputShowsNotFindWaveInAndEndsWithCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startSoundWith("tests/platform/wavein/no_capture.conf"), ::testing::ExitedWithCode(1),
                "box: \\[Not Find WaveIn\\]");
    EXPECT_FALSE(std::filesystem::exists(recordingPath()));
}

TEST(AudioStartFailure, AnInputThatRefusesTheFormatShowsTheOpenErrorAndEndsWithCode1)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text ends in a backslash and the letter n, not a line break.
    EXPECT_EXIT(startSoundWith("tests/audio/refusing_input.conf"), ::testing::ExitedWithCode(1),
                "box: \\[open waveIn err!\\\\n\\]");
    EXPECT_FALSE(std::filesystem::exists(recordingPath()));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Application application(argc, argv);
    return RUN_ALL_TESTS();
}
