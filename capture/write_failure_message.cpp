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
        return decodeText("xhtnylsharsznlpueuhuvnam", 0x38CD);
    case EDQUOT:
        return decodeText("rnyegormjbigwwvkkxnisdlxdpnwhtkvdzhq", 0xA172);
    case EFBIG:
        return decodeText("lyzwylngjbbisziusphqrgxwbxwfgazqhguywmgyuzahtsekghhsjo", 0x5E0B);
    case EROFS:
        return decodeText("xvjmizyvpahnpooxumjkwzgmkabkvukxfmrrkwxcqz", 0x0B9E);
    case EIO:
    case 0:
        return decodeText("qpiigwhuukkonkeezlwkhsuxmyhutbnytfdn", 0xD6F3);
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
    return decodeText("iqglimzwazxcwxlwpsiowqptdtqtskyhmcnqsqhszxscqeiismywmbrlrvnetvhvjltv", 0x8A45) +
           code;
}

} // namespace

std::string writeFailureMessage(const std::string& fileName, HRESULT result, int errorNumber,
                                std::uint32_t secondsRecorded)
{
    const std::string recorded = elapsedCaption(secondsRecorded);
    // A removed file took what was recorded with it.
    if (result == avifile::AVIERR_FILEWRITE && errorNumber == ENOENT)
        return decodeText("yggzrcuufkdesafcxqrhyriqtlbzixwasgladohmymixshzihfwxev", 0x1D36) + fileName +
               decodeText("qeesxeaaptznfpmpeiiifmglcwgdwaajskjfufkjmwmewwcrhfxuwswshhjhfefnrddidhxsbfbckjuesdwybujbqruxdwiefeamonyqcxnhfl", 0xC4B9) +
               recorded + decodeText("sitlsblpzaslnwksauwcajihrpqatymq", 0x7E52);
    return decodeText("kiokakmlqyjbdxzjkuhekzqrxhzduvsmkbkybwbeevuuvtxdoccujvefoxmudrvoiz", 0x6B21) + fileName +
           decodeText("muslpsmowtabohjpqqvxpfxf", 0x2C57) + reason(result, errorNumber) +
           decodeText("jqohdsezqrplvkyprgjawieksilihmvwtlnpxhitbxcwzxcxviuwunktpmvoartpncfwtwctbimcnmsonsowhw", 0x93E4) +
           recorded + decodeText("vimvva", 0x4FA8);
}
