// A recording that cannot be set up, as a user meets it on a display of 8
// bits per pixel, which the codec does not take: the message, the program
// ends with exit code 1, and no empty recording is left in the folder. Qt
// cannot paint at that depth, so the box is black: the message also goes to
// standard error.

#include "tests/e2e/e2e_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e;

TEST(SetupFailure, ADisplayTheCodecCannotTakeLeavesNoFileAndExitCode1)
{
    Screen screen;
    const fs::path folder = makeFolder("depth 8");
    Program trelvik(folder);
    ASSERT_NE(screen.waitForPanel(), 0u) << trelvik.output();
    // The start hotkey, as the panel starts: Ctrl+F9.
    screen.key("ctrl+F9");
    const HWND box = screen.waitForWindow("trelvik");
    ASSERT_NE(box, 0u) << "the program's message";
    screen.focus(box);
    screen.key("Return");
    EXPECT_EQ(trelvik.waitForExit(), 1);
    EXPECT_TRUE(aviFiles(folder).empty());
    EXPECT_NE(trelvik.output().find("[Capture] 录制区域为空或屏幕色深不受支持，录像无法进行。\n"), std::string::npos)
        << trelvik.output();
}

} // namespace
