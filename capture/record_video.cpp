#include "capture/record_video.h"

#include "capture/capture_loop.h"
#include "capture/frame_geometry.h"
#include "capture/panel_notices.h"
#include "capture/screen_grabber.h"
#include "capture/video_stream.h"
#include "platform/avifile/avifile.h"
#include "platform/kernel/module_loader.h"
#include "platform/vfw/compressor_manager.h"
#include "platform/x11/display_mode.h"
#include "shared/error_report.h"
#include "shared/recording_failure.h"
#include "shared/recording_state.h"
#include "text/configuration_texts.h"
#include "text/decode_text.h"

#include <atomic>
#include <new>

using namespace avifile;

BYTE* codecState = nullptr;

namespace {

constexpr DWORD kCodecType = vfw::ICTYPE_VIDEO;                   // "vidc"
constexpr DWORD kInstalledHandler = makeFourCC('X', '2', '6', '4'); // "X264"
constexpr DWORD kQuality = 7500;
// Two bytes of the codec's state block that the recorder sets: the codec is
// to follow the quality asked for (byte 28 = 1) and to make limited-range
// colours (byte 604 = 0). The block must reach past both.
constexpr LONG kFollowQualityByte = 28;
constexpr LONG kFullRangeByte = 604;
constexpr LONG kMinimumStateSize = kFullRangeByte + 1;

// The codec library stays loaded once found (it is never unloaded), so its
// procedure is looked up once and then used from any thread.
std::atomic<vfw::DriverProcFn> codecDriverProc{nullptr};

// The first four characters of the handler text as a FourCC; a shorter text
// leaves the missing characters 0.
DWORD handlerFourCC(const std::string& text)
{
    char c[4] = {};
    for (size_t i = 0; i < 4 && i < text.size(); ++i)
        c[i] = text[i];
    return makeFourCC(c[0], c[1], c[2], c[3]);
}

// The frame geometry and the two-slot frame buffer; the display's bits per
// pixel, or 0 when they give no frame.
int setUpFrames()
{
    x11::DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    x11::EnumDisplaySettingsA(nullptr, x11::ENUM_CURRENT_SETTINGS, &mode);
    const CaptureRect capture{recordingState.captureLeft, recordingState.captureTop,
                              recordingState.captureWidth, recordingState.captureHeight};
    const int bitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
    const FrameGeometry geometry = frameGeometryFor(capture, bitsPerPixel);
    if (!geometry.usable)
        // "录制区域为空或屏幕色深不受支持，录像无法进行。"
        // (The recording area is empty or the screen's colour depth is not supported; cannot
        // record.)
        failRecording(Subsystem::Capture, decodeText("omprdylfqneqxtbusjedbqtdjcidbpxaajpopxmddulycabenpjlilhtkapotcmocizgspoxfzydplqbtziouxnpsglobvtmipdsmpvtstsqscguwqorpeudqloxrmydvbiiohozwl", 0x1FC8));
    setFrameGeometry(geometry);
    frameSlot = 0;
    writerBusy.store(0, std::memory_order_release);
    frameBuffer = new (std::nothrow) BYTE[2 * static_cast<std::size_t>(frameSize)];
    if (!frameBuffer)
        // "内存不足，录像无法进行。" (Out of memory; cannot record.)
        failRecording(Subsystem::Capture, decodeText("osjvkcwzirhfhhtkihrhnnilrzbtgsqgtphdhwjbecmvxgzhuxqssnaceehzmefchvcxybsw", 0xE563));
    return bitsPerPixel;
}

// The frames' description, in the colour layout of the open capture surface.
void describeFrames(int bitsPerPixel, const ddraw::DDPIXELFORMAT& pixels)
{
    videoFormat = frameFormatFor(recordingState.captureWidth, recordingState.captureHeight, bitsPerPixel,
                                 frameSize, ColourMasks{pixels.dwRBitMask, pixels.dwGBitMask, pixels.dwBBitMask});
}

[[noreturn]] void failCodec()
{
    // "无法打开视频编码器 x264vfw.dll，录像无法进行。"
    // (Cannot open the video encoder x264vfw.dll; cannot record.)
    failRecording(Subsystem::Capture, decodeText("gwjihaehcpaigrxpjdqcgccqkdganvpdymkzrzslspjvsuqylupbknrnkhsbuvbdofmzvqsvreretauioitxmdtjamwzhkkygdjkiffksdhqvurfxblulerjimkhvg", 0xD20F));
}

[[noreturn]] void failVideoStream()
{
    // "无法在录像文件中建立视频流，录像无法进行。"
    // (Cannot make the video stream in the recording file; cannot record.)
    failRecording(Subsystem::Capture, decodeText("rfppoyuntezsrrwlwirbmlrcrwzrjqutmxmfhvrmmrmbqhlfwfswnfnewdhvzrnfbstsruejvidmwxtlzsqahaeinblxwnvpolgobtrbjucczyfhmtzlfzrdentitl", 0xA7B5));
}

// Opens the codec once to read its settings into codecState, then sets the
// two bytes. The block's size.
LONG readCodecState(DWORD handler)
{
    vfw::HIC codec = vfw::ICOpen(kCodecType, handler, vfw::ICMODE_COMPRESS);
    if (!codec)
        failCodec();
    const LRESULT size = vfw::ICSendMessage(codec, vfw::ICM_GETSTATE, 0, 0);
    if (size < kMinimumStateSize || size > 0x7FFFFFFF) {
        vfw::ICClose(codec);
        // "视频编码器的设置不符合要求，录像无法进行。"
        // (The video encoder's settings are not as required; cannot record.)
        failRecording(Subsystem::Capture, decodeText("aetoizdtvpebovzdmcrbhylewkldlxrwjrvetjxktlvynzzflcfgvlgoqqqlsbrthdlsgysfhyqymzyragssuckhtatxjmlikzwpcvhetoyjilwzgcfgjgzmcbkpra", 0x6E49));
    }
    codecState = new (std::nothrow) BYTE[static_cast<std::size_t>(size)]();
    if (!codecState)
        // "内存不足，录像无法进行。" (Out of memory; cannot record.)
        failRecording(Subsystem::Capture, decodeText("irxmkkgoyqyarmmjskccmqgzortjhhqkrymiirhtwxhssbhhbgusoidbbssgaajhoqbhjzty", 0x86E1));
    vfw::ICSendMessage(codec, vfw::ICM_GETSTATE, reinterpret_cast<DWORD_PTR>(codecState),
                       static_cast<DWORD_PTR>(size));
    codecState[kFullRangeByte] = 0;
    codecState[kFollowQualityByte] = 1;
    vfw::ICClose(codec);
    return static_cast<LONG>(size);
}

void createVideoStreams(DWORD handler, LONG codecStateSize)
{
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = handler;
    info.dwFlags = AVISTREAMINFO_FORMATCHANGES;
    info.dwScale = 1;
    info.dwRate = static_cast<DWORD>(recordingState.framesPerSecond);
    info.dwSuggestedBufferSize = static_cast<DWORD>(frameSize);
    info.rcFrame = RECT{0, 0, recordingState.captureWidth, recordingState.captureHeight};
    if (AVIFileCreateStreamA(recordingState.aviFile, &plainVideoStream, &info) != AVIERR_OK)
        failVideoStream();

    AVICOMPRESSOPTIONS options{};
    options.fccType = kCodecType;
    options.fccHandler = handler;
    options.dwKeyFrameEvery = static_cast<DWORD>(recordingState.framesPerSecond);
    options.dwQuality = kQuality;
    options.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
    options.lpParms = codecState;
    options.cbParms = static_cast<DWORD>(codecStateSize);
    const HRESULT made = AVIMakeCompressedStream(&videoStream, plainVideoStream, &options, nullptr);
    if (made == AVIERR_NOCOMPRESSOR || made == AVIERR_COMPRESSOR)
        failCodec();
    if (made != AVIERR_OK)
        failVideoStream();
    // A display depth the codec cannot take is refused here; a codec that
    // takes the frames but cannot begin (too little memory) fails here too.
    const HRESULT declared = AVIStreamSetFormat(videoStream, 0, &videoFormat, frameFormatBytes(videoFormat));
    if (declared == AVIERR_COMPRESSOR)
        failCodec();
    if (declared != AVIERR_OK)
        // "录制区域为空或屏幕色深不受支持，录像无法进行。"
        // (The recording area is empty or the screen's colour depth is not supported; cannot
        // record.)
        failRecording(Subsystem::Capture, decodeText("wqgiibdvvpeahgjpltpxcnxvhssamwqcjdowgghdnqjtbxpagtplyclwljnsgfhyjyrehabeaeqlrcowxteketsmtsfpwwqsxnqoliqyrkokpndfzfgubviuojxdugffpbeuvftxsz", 0x2B7D));
}

} // namespace

LRESULT codecDriverEntry(DWORD_PTR driverId, vfw::HDRVR driver, unsigned int message,
                         LPARAM param1, LPARAM param2)
{
    vfw::DriverProcFn proc = codecDriverProc.load(std::memory_order_acquire);
    if (!proc) {
        platform::HMODULE library = platform::LoadLibraryA("x264vfw.dll");
        proc = reinterpret_cast<vfw::DriverProcFn>(platform::GetProcAddress(library, "DriverProc"));
        if (!proc) {
            reportError(Subsystem::Capture, "codec: %s",
                        library ? "x264vfw.dll has no DriverProc" : platform::lastLoadError());
            return 0;
        }
        codecDriverProc.store(proc, std::memory_order_release);
    }
    return proc(driverId, driver, message, param1, param2);
}

void recordVideo(Recording& recording)
{
    const int bitsPerPixel = setUpFrames();
    ddraw::DDPIXELFORMAT pixels{};
    if (!openScreenGrabber(&pixels))
        // "无法读取屏幕图像，录像无法进行。" (Cannot read the screen's image; cannot record.)
        failRecording(Subsystem::Capture, decodeText("vjyuuhwxlsegjaffhsfkovkwrwxdxfafhorfrtdhmhxcrxguafkbzvxndftqjirzsqewcukfppvnvrlfnmuzsxnpkejupigl", 0x4B86));
    describeFrames(bitsPerPixel, pixels);

    vfw::ICInstall(kCodecType, kInstalledHandler, reinterpret_cast<LPARAM>(&codecDriverEntry),
                   nullptr, vfw::ICINSTALL_FUNCTION);
    const DWORD handler = handlerFourCC(codecHandlerText);
    const LONG codecStateSize = readCodecState(handler);
    createVideoStreams(handler, codecStateSize);

    // Both slots and the capture surface are touched once before the capture
    // clock starts: the first grabs would otherwise pay for the first-touch
    // page faults of the fresh buffers (tens of milliseconds at full HD) and
    // skip frame numbers at the start of every recording. Nothing is written.
    grabFrame(0);
    grabFrame(1);
    tellPanelPicturesBegin();
    runCaptureLoop(recording);

    AVIStreamRelease(videoStream);
    AVIStreamRelease(plainVideoStream);
    delete[] frameBuffer;
    frameBuffer = nullptr;
    closeScreenGrabber();
    delete[] codecState;
    codecState = nullptr;
    vfw::ICRemove(kCodecType, kInstalledHandler, 0);
}
