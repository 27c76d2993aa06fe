// The folder a panel test runs its panel in.
#pragma once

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

} // namespace support
