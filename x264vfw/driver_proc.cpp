// The module's one entry point: the Video for Windows driver procedure.
// DRV_OPEN makes a CodecInstance and hands its address back as the driver
// id; every later message of that instance carries the id.
#include "platform/vfw/driver_protocol.h"
#include "x264vfw/codec_instance.h"
#include "x264vfw/compressed_format.h"

#include <cctype>
#include <new>

using namespace vfw;

namespace {

bool isVideoType(DWORD fccType)
{
    DWORD lower = 0;
    for (int i = 0; i < 4; ++i)
        lower |= static_cast<DWORD>(std::tolower(static_cast<unsigned char>(fccType >> (8 * i))))
                 << (8 * i);
    return lower == ICTYPE_VIDEO;
}

// A compressor only: opens for compressing or for questions, not for
// decompressing or drawing. Without an ICOPEN (a caller that only wants to
// configure the driver) any open is fine.
LRESULT openInstance(ICOPEN* open)
{
    if (open) {
        const bool compressMode = open->dwFlags == ICMODE_COMPRESS || open->dwFlags == ICMODE_QUERY ||
                                  open->dwFlags == ICMODE_COMPRESS + ICMODE_QUERY;
        if (!isVideoType(open->fccType) || !x264vfw::isOurHandler(open->fccHandler) ||
            !compressMode) {
            open->dwError = ICERR_UNSUPPORTED;
            return 0;
        }
    }
    auto* instance = new (std::nothrow) x264vfw::CodecInstance;
    if (open)
        open->dwError = instance ? ICERR_OK : ICERR_MEMORY;
    return reinterpret_cast<LRESULT>(instance);
}

template <typename T>
T* as(LPARAM param)
{
    return reinterpret_cast<T*>(param);
}

LRESULT instanceMessage(x264vfw::CodecInstance& codec, unsigned int message, LPARAM p1, LPARAM p2)
{
    switch (message) {
    case ICM_GETSTATE: return codec.getState(as<void>(p1), p2);
    case ICM_SETSTATE: return codec.setState(as<const void>(p1), p2);
    case ICM_GETINFO: return codec.getInfo(as<ICINFO>(p1), p2);
    case ICM_COMPRESS_QUERY:
        return codec.compressQuery(as<const BITMAPINFOHEADER>(p1), as<const BITMAPINFOHEADER>(p2));
    case ICM_COMPRESS_GET_FORMAT:
        return codec.compressGetFormat(as<const BITMAPINFOHEADER>(p1), as<BITMAPINFOHEADER>(p2));
    case ICM_COMPRESS_GET_SIZE:
        return codec.compressGetSize(as<const BITMAPINFOHEADER>(p1), as<const BITMAPINFOHEADER>(p2));
    case ICM_COMPRESS_FRAMES_INFO:
        return codec.compressFramesInfo(as<const ICCOMPRESSFRAMES>(p1), p2);
    case ICM_COMPRESS_BEGIN:
        return codec.compressBegin(as<const BITMAPINFOHEADER>(p1), as<const BITMAPINFOHEADER>(p2));
    case ICM_COMPRESS: return codec.compress(as<const ICCOMPRESS>(p1), p2);
    case ICM_COMPRESS_END: return codec.compressEnd();
    case ICM_GETDEFAULTQUALITY: return codec.getDefaultQuality(as<DWORD>(p1));
    case ICM_GETQUALITY: return codec.getQuality(as<DWORD>(p1));
    case ICM_SETQUALITY: return codec.setQuality(static_cast<DWORD>(p1));
    default: return ICERR_UNSUPPORTED;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) LRESULT DriverProc(DWORD_PTR driverId, HDRVR,
                                                                     unsigned int message,
                                                                     LPARAM param1, LPARAM param2)
{
    switch (message) {
    case DRV_LOAD:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
        // Instances hold everything; the module itself keeps no state.
        return 1;
    case DRV_OPEN:
        return openInstance(as<ICOPEN>(param2));
    case DRV_CLOSE:
        delete reinterpret_cast<x264vfw::CodecInstance*>(driverId);
        return 1;
    default:
        break;
    }
    if (driverId == 0)
        return ICERR_BADHANDLE;
    return instanceMessage(*reinterpret_cast<x264vfw::CodecInstance*>(driverId), message, param1,
                           param2);
}
