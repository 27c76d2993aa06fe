// Running the real panel in a test: the folder it starts in, and ending it
// whatever way a test's checks leave.
#pragma once

#include "platform/framework/dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace support {

// Makes the harness's scratch folder the current directory and puts a file
// named x264vfw.dll in it: any file of that name will do for the panel's
// start-up check.
inline void enterFolderWithCodec()
{
    const char* scratch = std::getenv("HARNESS_DIR");
    ASSERT_NE(scratch, nullptr);
    ASSERT_EQ(chdir(scratch), 0);
    std::ofstream("x264vfw.dll").put('\0');
}

// Ends the dialog's modal loop when it goes out of scope, so that a check
// that gives up early does not leave the test waiting on an open panel.
class EndDialogOnExit {
public:
    explicit EndDialogOnExit(platform::CDialog& dialog) : dialog_(dialog) {}
    ~EndDialogOnExit() { dialog_.EndDialog(IDOK); }
    EndDialogOnExit(const EndDialogOnExit&) = delete;
    EndDialogOnExit& operator=(const EndDialogOnExit&) = delete;

private:
    platform::CDialog& dialog_;
};

} // namespace support
