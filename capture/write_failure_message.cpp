#include "capture/write_failure_message.h"

#include "capture/elapsed_caption.h"
#include "platform/avifile/avifile.h"
#include "text/decode_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Why the disk took no more.
std::string diskReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return decodeText("xhtnylsharsznlpueuhuvnam", 0x38CD);  // "磁盘已满" (the disk is full)
    case EDQUOT:
        return decodeText("rnyegormjbigwwvkkxnisdlxdpnwhtkvdzhq", 0xA172);  // "超出磁盘配额" (the disk quota is exceeded)
    case EFBIG:
        return decodeText("lyzwylngjbbisziusphqrgxwbxwfgazqhguywmgyuzahtsekghhsjo", 0x5E0B);  // "文件已达到大小上限" (the file has reached its size limit)
    case EROFS:
        return decodeText("xvjmizyvpahnpooxumjkwzgmkabkvukxfmrrkwxcqz", 0x0B9E);  // "文件系统为只读" (the file system is read-only)
    case EIO:
    case 0:
        return decodeText("qpiigwhuukkonkeezlwkhsuxmyhutbnytfdn", 0xD6F3);  // "磁盘读写错误" (disk read or write error)
    default:
        return std::strerror(errorNumber);
    }
}

std::string reason(HRESULT result, int errorNumber)
{
    if (result == avifile::AVIERR_FILEWRITE)
        return diskReason(errorNumber);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    return decodeText("iqglimzwazxcwxlwpsiowqptdtqtskyhmcnqsqhszxscqeiismywmbrlrvnetvhvjltv", 0x8A45) +  // "视频压缩失败，错误代码 " ("video compression failed, error code ")
           code;
}

} // namespace

std::string writeFailureMessage(const std::string& fileName, HRESULT result, int errorNumber,
                                std::uint32_t secondsRecorded)
{
    const std::string recorded = elapsedCaption(secondsRecorded);
    // A removed file took what was recorded with it.
    if (result == avifile::AVIERR_FILEWRITE && errorNumber == ENOENT)
        return decodeText("yggzrcuufkdesafcxqrhyriqtlbzixwasgladohmymixshzihfwxev", 0x1D36) + fileName +  // "录制已停止：文件“" ("Recording stopped: the file “")
               decodeText("qeesxeaaptznfpmpeiiifmglcwgdwaajskjfufkjmwmewwcrhfxuwswshhjhfefnrddidhxsbfbckjuesdwybujbqruxdwiefeamonyqcxnhfl", 0xC4B9) +  // "”或其所在的文件夹已被删除，已录下的 " ("” or the folder it is in was deleted; the ")
               recorded + decodeText("sitlsblpzaslnwksauwcajihrpqatymq", 0x7E52);  // " 随之丢失。" (" recorded so far were lost with it.")
    return decodeText("kiokakmlqyjbdxzjkuhekzqrxhzduvsmkbkybwbeevuuvtxdoccujvefoxmudrvoiz", 0x6B21) + fileName +  // "录制已停止：写入文件“" ("Recording stopped: writing the file “")
           decodeText("muslpsmowtabohjpqqvxpfxf", 0x2C57) + reason(result, errorNumber) +  // "”失败（" ("” failed (")
           decodeText("jqohdsezqrplvkyprgjawieksilihmvwtlnpxhitbxcwzxcxviuwunktpmvoartpncfwtwctbimcnmsonsowhw", 0x93E4) +  // "）。文件中保存了停止前录下的 " ("). The file holds what was recorded before the stop: ")
           recorded + decodeText("vimvva", 0x4FA8);  // "。" (".")
}
