/*
 * Checks the text shown when a recording stops on a failed write, by looking for its parts: a
 * fixed opening, the quoted file name, the reason and the recorded time.
 */
#include "capture/write_failure_message.h"

#include "platform/avifile/avifile.h"

#include <gtest/gtest.h>

#include <cerrno>

// Each message names the file, says why, and how much the file holds (or
// that it is gone with the file).
TEST(WriteFailureMessage, NamesTheFileTheReasonAndTheTimeRecorded)
{
    // With AVIERR_FILEWRITE the error number picks the reason, and 0 reads the same as EIO; the
    // compressor failure shows its result code instead.
    struct Case {
        HRESULT result;
        int errorNumber;
        const char* reason;
        const char* recorded;
    } cases[] = {
        {avifile::AVIERR_FILEWRITE, ENOSPC, "磁盘已满", "文件中保存了停止前录下的 1:5。"},
        {avifile::AVIERR_FILEWRITE, EDQUOT, "超出磁盘配额", "文件中保存了停止前录下的 1:5。"},
        {avifile::AVIERR_FILEWRITE, EFBIG, "文件已达到大小上限", "文件中保存了停止前录下的 1:5。"},
        {avifile::AVIERR_FILEWRITE, EIO, "磁盘读写错误", "文件中保存了停止前录下的 1:5。"},
        {avifile::AVIERR_FILEWRITE, 0, "磁盘读写错误", "文件中保存了停止前录下的 1:5。"},
        {avifile::AVIERR_FILEWRITE, ENOENT, "文件夹已被删除", "已录下的 1:5 随之丢失。"},
        {avifile::AVIERR_FILEWRITE, ENXIO, "No such device or address", "录下的 1:5。"},
        {avifile::AVIERR_COMPRESSOR, 0, "视频压缩失败，错误代码 0x80044070", "录下的 1:5。"},
    };
    for (const Case& c : cases) {
        // 65 seconds appear as 1:5, one minute and five seconds without a padding zero.
        const std::string text = writeFailureMessage("2024-03-05 14-07-09.avi", c.result, c.errorNumber, 65);
        SCOPED_TRACE(text);
        // Searching backwards from position 0 can match only at the very start.
        EXPECT_EQ(text.rfind("录制已停止", 0), 0u);
        EXPECT_NE(text.find("“2024-03-05 14-07-09.avi”"), std::string::npos);
        EXPECT_NE(text.find(c.reason), std::string::npos);
        EXPECT_NE(text.find(c.recorded), std::string::npos);
    }
}
