// Where one frame's time goes, stage by stage, on the display it runs
// against (started by bench/stage_bench.sh at the size asked for, with the
// scrolling editor moving over it): the blit from the screen (XShmGetImage,
// with the X server's CPU time for it), the cursor, the bottom-up copy into a
// frame slot, then the codec's two halves on the grabbed frames, the
// conversion to I420 and libx264's encoding, at the codec's settings.
// Beside them, what the conversion costs when it reads the shared-memory
// image in place, top row first (no copy): copy plus conversion against it
// is what reading the image directly would save.
//
//   stage_bench [--frames N] [--xserver PID] [--speed 0..5] [--effort L]
//
// --effort holds the encoder at one of the codec's effort levels (0, the
// normal effort, unless given), to see what each level costs.
//
// Each stage is timed on its own, one after the other, so the figures add
// up to what one frame costs without overlap; a recording overlaps the
// grab of one frame with the compression of the previous one.
#include "capture/cursor_overlay.h"
#include "capture/frame_geometry.h"
#include "shared/recording_state.h"
#include "capture/screen_grabber.h"
#include "platform/x11/display_mode.h"
#include "text/configuration_texts.h"
#include "x264vfw/codec_state.h"
#include "x264vfw/effort_levels.h"
#include "x264vfw/encoder_params.h"
#include "x264vfw/frame_converter.h"
#include "x264vfw/quality.h"

#include <libyuv.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

RecordingState recordingState;

namespace {

double seconds(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds (user + system) of a process, all its threads; 0 without one.
double processCpu(long pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i == 14 || i == 15)
            ticks += std::atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Wall and CPU milliseconds of one stage, summed over frames.
struct Stage {
    const char* name;
    clockid_t cpuClock;  // the thread's, or the process's where helper threads work
    double wallMs = 0;
    double cpuMs = 0;
    double xServerMs = 0;
    double startWall = 0, startCpu = 0, startX = 0;

    void start(long xServer)
    {
        startWall = seconds(CLOCK_MONOTONIC);
        startCpu = seconds(cpuClock);
        startX = processCpu(xServer);
    }
    void stop(long xServer)
    {
        wallMs += (seconds(CLOCK_MONOTONIC) - startWall) * 1000;
        cpuMs += (seconds(cpuClock) - startCpu) * 1000;
        xServerMs += (processCpu(xServer) - startX) * 1000;
    }
};

struct Options {
    int frames = 100;
    long xServer = 0;
    std::uint32_t speed = x264vfw::defaultCodecState().speed;
    int effort = 0;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--frames")
            o.frames = std::atoi(argv[i + 1]);
        else if (name == "--xserver")
            o.xServer = std::atol(argv[i + 1]);
        else if (name == "--speed")
            o.speed = static_cast<std::uint32_t>(std::atoi(argv[i + 1]));
        else if (name == "--effort")
            o.effort = std::atoi(argv[i + 1]);
    }
    if (o.frames <= 0 || o.speed >= x264vfw::kSpeedCount || o.effort < 0 ||
        o.effort >= x264vfw::effortLevelCount(o.speed)) {
        std::fprintf(stderr, "usage: stage_bench [--frames N] [--xserver PID] [--speed 0..5] "
                             "[--effort 0..levels-1]\n");
        std::exit(2);
    }
    return o;
}

bool setUpCapture()
{
    x11::DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!x11::EnumDisplaySettingsA(nullptr, x11::ENUM_CURRENT_SETTINGS, &mode))
        return false;
    recordingState.captureWidth = static_cast<std::int32_t>(mode.dmPelsWidth);
    recordingState.captureHeight = static_cast<std::int32_t>(mode.dmPelsHeight);
    recordingState.drawCursor = 1;
    const FrameGeometry g = frameGeometryFor(
        CaptureRect{0, 0, recordingState.captureWidth, recordingState.captureHeight},
        static_cast<int>(mode.dmBitsPerPel));
    if (!g.usable || g.bytesPerPixel != 4)
        return false;
    setFrameGeometry(g);
    frameBuffer = new BYTE[2 * static_cast<std::size_t>(frameSize)]();
    directDrawLibraryText = "trelvik-ddraw.so";
    directDrawEntryText = "DirectDrawCreate";
    return openScreenGrabber();
}

void print(const Stage& s, int frames)
{
    std::printf("  %-28s %8.1f %8.1f %10.1f\n", s.name, s.wallMs / frames, s.cpuMs / frames,
                s.xServerMs / frames);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    if (!setUpCapture()) {
        std::fprintf(stderr, "stage_bench: cannot capture the display at 32 bits per pixel\n");
        return 1;
    }
    const int width = recordingState.captureWidth;
    const int height = recordingState.captureHeight;

    // The codec's settings: its default speed, rate factor of quality 7500,
    // a key frame every 25 frames.
    x264vfw::EncoderSettings settings{width, height, 25, 1, 25,
                                      x264vfw::rateFactorForQuality(7500), options.speed, false};
    x264_param_t params;
    x264_t* encoder = x264vfw::openAtEffortLevel(settings, options.effort, params);
    if (!encoder) {
        std::fprintf(stderr, "stage_bench: x264 refuses the settings\n");
        return 1;
    }
    x264vfw::FrameConverter converter;
    const x264vfw::InputLayout input{width, height, x264vfw::PixelLayout::Bgrx32, 4, width * 4};
    converter.allocate(input, false);
    x264_picture_t picture;
    x264_picture_init(&picture);
    picture.img.i_csp = X264_CSP_I420;
    picture.img.i_plane = 3;
    for (int i = 0; i < 3; ++i) {
        picture.img.plane[i] = converter.plane(i);
        picture.img.i_stride[i] = converter.planeStride(i);
    }

    Stage blit{"blit (XShmGetImage)", CLOCK_THREAD_CPUTIME_ID};
    Stage cursor{"cursor", CLOCK_THREAD_CPUTIME_ID};
    Stage copy{"bottom-up copy into a slot", CLOCK_THREAD_CPUTIME_ID};
    Stage convert{"conversion to I420", CLOCK_THREAD_CPUTIME_ID};
    Stage direct{"(conversion from the image)", CLOCK_THREAD_CPUTIME_ID};
    Stage encode{"x264 encode (all its threads)", CLOCK_PROCESS_CPUTIME_ID};
    double bytes = 0;
    const long x = options.xServer;

    // Both slots and the encoder touched once before the clock runs.
    for (int i = 0; i < options.frames + 2; ++i) {
        const bool timed = i >= 2;
        const int slot = i % 2;
        if (timed) blit.start(x);
        captureSurface->BltFast(0, 0, primarySurface, &captureSourceRect, ddraw::DDBLTFAST_WAIT);
        if (timed) blit.stop(x);

        if (timed) cursor.start(x);
        HDC dc = nullptr;
        if (captureSurface->GetDC(&dc) == ddraw::DD_OK && dc) {
            drawCursorOverlay(dc);
            captureSurface->ReleaseDC(dc);
        }
        if (timed) cursor.stop(x);

        if (timed) copy.start(x);
        captureLockDesc.dwSize = sizeof captureLockDesc;
        if (captureSurface->Lock(nullptr, &captureLockDesc, ddraw::DDLOCK_READONLY, nullptr) ==
            ddraw::DD_OK) {
            copyRowsBottomUp(frameBuffer + static_cast<std::size_t>(slot) * frameSize,
                             static_cast<const BYTE*>(captureLockDesc.lpSurface),
                             captureLockDesc.lPitch, frameRowBytes, height);
            if (timed) copy.stop(x);
            // The same conversion straight from the image; the planes are
            // written again from the slot below.
            if (timed) direct.start(x);
            libyuv::ARGBToI420(static_cast<const std::uint8_t*>(captureLockDesc.lpSurface),
                               static_cast<int>(captureLockDesc.lPitch), converter.plane(0),
                               converter.planeStride(0), converter.plane(1), converter.planeStride(1),
                               converter.plane(2), converter.planeStride(2), width, height);
            if (timed) direct.stop(x);
            captureSurface->Unlock(nullptr);
        } else if (timed) {
            copy.stop(x);
        }

        if (timed) convert.start(x);
        converter.convert(frameBuffer + static_cast<std::size_t>(slot) * frameSize);
        if (timed) convert.stop(x);

        if (timed) encode.start(x);
        picture.i_pts = i;
        picture.i_type = i % 25 == 0 ? X264_TYPE_IDR : X264_TYPE_AUTO;
        x264_nal_t* nals;
        int nalCount;
        x264_picture_t produced;
        const int size = x264_encoder_encode(encoder, &nals, &nalCount, &picture, &produced);
        if (timed) encode.stop(x);
        if (timed)
            bytes += size;
        // The content moves on between frames, as in a recording.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::printf("%dx%d, %d frames, preset %s at effort level %d of %d, %d encoder threads "
                "(sliced), on %u cores\n",
                width, height, options.frames, x264vfw::presetName(options.speed), options.effort,
                x264vfw::effortLevelCount(options.speed) - 1, params.i_threads,
                std::thread::hardware_concurrency());
    std::printf("  %-28s %8s %8s %10s\n", "ms per frame", "wall", "CPU", "X server");
    for (const Stage* s : {&blit, &cursor, &copy, &convert, &encode, &direct})
        print(*s, options.frames);
    std::printf("  compressed: %.0f kB per frame\n", bytes / options.frames / 1024);

    x264_encoder_close(encoder);
    closeScreenGrabber();
    delete[] frameBuffer;
    return 0;
}
