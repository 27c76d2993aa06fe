// Frames per second of the codec module x264vfw.dll, driven through its
// DriverProc as the recorder drives it (32-bit bottom-up frames in, the
// state block as the recorder sets it, a key frame every 25 frames at
// quality 7500), beside libx264 alone with the same settings fed with
// frames already in I420. The difference is what the module adds: the
// conversion from RGB and the message layer.
//
//   codec_bench [--frames N] [--speed 0..5] [--size WxH] [--level L] [--threads N]
//
// Then libx264 alone at each of the codec's effort levels (the analysis the
// codec falls back to when frames take too long, the last on the reopened
// ultrafast encoder), at 1920x1080 or the --size given, on the same frames:
// what each level saves and what it costs in bytes and in quality (PSNR of
// the coded pictures against the input, which x264 measures; the
// measurement is inside the clock at every level alike). --level L runs that
// level's row alone and nothing else, e.g. with --threads 1 under
//   valgrind --tool=callgrind --toggle-collect='x264_encoder_encode'
// to count the instructions a level costs without the drawing (--threads
// replaces the codec's thread count in the levels' table).
//
// Only the compression calls are timed; drawing the moving screen content
// and converting it for libx264 happen outside the clock.
#include "platform/kernel/module_loader.h"
#include "platform/vfw/driver_protocol.h"
#include "tests/x264vfw/screen_content.h"
#include "x264vfw/codec_state.h"
#include "x264vfw/effort_levels.h"
#include "x264vfw/encoder_params.h"
#include "x264vfw/quality.h"

#include <libyuv.h>
#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace vfw;

namespace {

constexpr int kFps = 25;
constexpr int kKeyEvery = 25;
constexpr DWORD kQuality = 7500;

struct Result {
    int frames = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // the whole process, encoder threads included
    double bytes = 0;
    double psnrSum = 0;  // of the frames' average PSNR, where measured
    // Wall milliseconds of the first compressions: the encoder's start-up
    // cost, which a recording pays while its first frame numbers pass.
    static constexpr int kFirst = 6;
    double firstMs[kFirst] = {};
};

double now(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class Stopwatch {
public:
    void start()
    {
        wall_ = now(CLOCK_MONOTONIC);
        cpu_ = now(CLOCK_PROCESS_CPUTIME_ID);
    }
    void stop(Result& result) const
    {
        const double wall = now(CLOCK_MONOTONIC) - wall_;
        if (result.frames < Result::kFirst)
            result.firstMs[result.frames] = wall * 1000;
        result.wallSeconds += wall;
        result.cpuSeconds += now(CLOCK_PROCESS_CPUTIME_ID) - cpu_;
    }

private:
    double wall_ = 0;
    double cpu_ = 0;
};

// Frame index as 32-bit bottom-up rows, B, G, R, unused.
void drawFrame(int width, int height, int index, std::vector<std::uint8_t>& rgb,
               std::vector<std::uint8_t>& frame)
{
    screen_content::drawScreen(width, height, index, rgb);
    frame.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = &rgb[static_cast<std::size_t>(y) * width * 3];
        std::uint8_t* dst = &frame[static_cast<std::size_t>(height - 1 - y) * width * 4];
        for (int x = 0; x < width; ++x) {
            dst[x * 4 + 0] = src[x * 3 + 2];
            dst[x * 4 + 1] = src[x * 3 + 1];
            dst[x * 4 + 2] = src[x * 3 + 0];
            dst[x * 4 + 3] = 0;
        }
    }
}

LRESULT send(DriverProcFn proc, DWORD_PTR id, unsigned int message, const void* p1, LPARAM p2)
{
    return proc(id, nullptr, message, reinterpret_cast<LPARAM>(p1), p2);
}

bool runModule(DriverProcFn proc, int width, int height, int frames, std::uint32_t speed, Result& result)
{
    ICOPEN open{sizeof(ICOPEN), ICTYPE_VIDEO, fourCC('H', '2', '6', '4'), 0, ICMODE_COMPRESS, 0};
    proc(0, nullptr, DRV_LOAD, 0, 0);
    const auto id = static_cast<DWORD_PTR>(proc(0, nullptr, DRV_OPEN, 0, reinterpret_cast<LPARAM>(&open)));
    if (!id)
        return false;

    std::vector<std::uint8_t> state(static_cast<std::size_t>(send(proc, id, ICM_GETSTATE, nullptr, 0)));
    send(proc, id, ICM_GETSTATE, state.data(), static_cast<LPARAM>(state.size()));
    state[604] = 0;
    state[28] = 1;
    std::memcpy(&state[offsetof(x264vfw::CodecState, speed)], &speed, sizeof speed);
    bool ok = send(proc, id, ICM_SETSTATE, state.data(), static_cast<LPARAM>(state.size())) > 0;

    BITMAPINFOHEADER in{40, width, height, 1, 32, BI_RGB,
                        static_cast<DWORD>(width * height * 4), 0, 0, 0, 0};
    BITMAPINFOHEADER out{};
    ok = ok && send(proc, id, ICM_COMPRESS_GET_FORMAT, &in, reinterpret_cast<LPARAM>(&out)) == ICERR_OK;
    const LRESULT maxBytes = send(proc, id, ICM_COMPRESS_GET_SIZE, &in, reinterpret_cast<LPARAM>(&out));
    ICCOMPRESSFRAMES info{};
    info.lpbiInput = &in;
    info.lpbiOutput = &out;
    info.lQuality = kQuality;
    info.lKeyRate = kKeyEvery;
    info.dwRate = kFps;
    info.dwScale = 1;
    ok = ok && maxBytes > 0 &&
         send(proc, id, ICM_COMPRESS_FRAMES_INFO, &info, sizeof info) == ICERR_OK &&
         send(proc, id, ICM_COMPRESS_BEGIN, &in, reinterpret_cast<LPARAM>(&out)) == ICERR_OK;

    std::vector<std::uint8_t> rgb, frame, buffer(ok ? static_cast<std::size_t>(maxBytes) : 0);
    Stopwatch watch;
    for (int i = 0; ok && i < frames; ++i) {
        drawFrame(width, height, i, rgb, frame);
        BITMAPINFOHEADER produced = out;
        DWORD flags = 0;
        ICCOMPRESS c{};
        c.dwFlags = i % kKeyEvery == 0 ? ICCOMPRESS_KEYFRAME : 0;
        c.lpbiOutput = &produced;
        c.lpOutput = buffer.data();
        c.lpbiInput = &in;
        c.lpInput = frame.data();
        c.lpdwFlags = &flags;
        c.lFrameNum = i;
        c.dwQuality = kQuality;
        watch.start();
        ok = send(proc, id, ICM_COMPRESS, &c, sizeof c) == ICERR_OK;
        watch.stop(result);
        result.bytes += produced.biSizeImage;
        ++result.frames;
    }
    send(proc, id, ICM_COMPRESS_END, nullptr, 0);
    proc(id, nullptr, DRV_CLOSE, 0, 0);
    proc(0, nullptr, DRV_FREE, 0, 0);
    return ok;
}

// With measurePsnr, x264 measures each coded picture against its input;
// threads > 0 replaces the codec's thread count.
bool runLibx264(int width, int height, int frames, std::uint32_t speed, int effort,
                bool measurePsnr, Result& result, int threads = 0)
{
    x264vfw::EncoderSettings settings{width, height, kFps, 1, kKeyEvery,
                                      x264vfw::rateFactorForQuality(kQuality), speed, false};
    x264_param_t params;
    x264_t* encoder = x264vfw::openAtEffortLevel(settings, effort, params);
    if (!encoder)
        return false;
    if (measurePsnr || threads > 0) {
        // x264 measures PSNR only when it logs at level info; its log goes
        // nowhere here.
        if (measurePsnr) {
            params.analyse.b_psnr = 1;
            params.i_log_level = X264_LOG_INFO;
            params.pf_log = [](void*, int, const char*, va_list) {};
        }
        if (threads > 0)
            params.i_threads = threads;
        x264_encoder_close(encoder);
        encoder = x264_encoder_open(&params);
        if (!encoder)
            return false;
    }
    x264_picture_t picture;
    if (x264_picture_alloc(&picture, X264_CSP_I420, width, height) < 0) {
        x264_encoder_close(encoder);
        return false;
    }
    std::vector<std::uint8_t> rgb, frame;
    Stopwatch watch;
    bool ok = true;
    for (int i = 0; ok && i < frames; ++i) {
        drawFrame(width, height, i, rgb, frame);
        libyuv::ARGBToI420(frame.data(), width * 4, picture.img.plane[0], picture.img.i_stride[0],
                           picture.img.plane[1], picture.img.i_stride[1], picture.img.plane[2],
                           picture.img.i_stride[2], width, -height);
        picture.i_pts = i;
        picture.i_type = i % kKeyEvery == 0 ? X264_TYPE_IDR : X264_TYPE_AUTO;
        x264_nal_t* nals;
        int nalCount;
        x264_picture_t produced;
        watch.start();
        const int bytes = x264_encoder_encode(encoder, &nals, &nalCount, &picture, &produced);
        watch.stop(result);
        ok = bytes > 0;
        result.bytes += bytes;
        result.psnrSum += produced.prop.f_psnr_avg;
        ++result.frames;
    }
    x264_picture_clean(&picture);
    x264_encoder_close(encoder);
    return ok;
}

void printRow(const char* size, const Result& module, const Result& alone)
{
    auto fps = [](const Result& r) { return r.wallSeconds > 0 ? r.frames / r.wallSeconds : 0.0; };
    auto cpuMs = [](const Result& r) { return r.frames ? 1000.0 * r.cpuSeconds / r.frames : 0.0; };
    auto kb = [](const Result& r) { return r.frames ? r.bytes / r.frames / 1024.0 : 0.0; };
    std::printf("%-10s %8.1f %10.1f %9.1f   %8.1f %10.1f %9.1f\n", size, fps(module), cpuMs(module),
                kb(module), fps(alone), cpuMs(alone), kb(alone));
}

bool printLevels(int width, int height, int frames, std::uint32_t speed, int first, int last,
                 int threads)
{
    std::printf("libx264 alone at %dx%d at each effort level of the codec (0: normal; %d: the "
                "reopened %s encoder)\n",
                width, height, x264vfw::reopenedLevel(speed), x264vfw::presetName(x264vfw::kReopenedSpeed));
    std::printf("%-10s %8s %10s %9s %9s\n", "level", "fps", "CPU ms/fr", "kB/frame", "PSNR dB");
    for (int level = first; level <= last; ++level) {
        Result result;
        if (!runLibx264(width, height, frames, speed, level, true, result, threads)) {
            std::fprintf(stderr, "codec_bench: compression failed at effort level %d\n", level);
            return false;
        }
        std::printf("%-10d %8.1f %10.1f %9.1f %9.3f\n", level, result.frames / result.wallSeconds,
                    1000.0 * result.cpuSeconds / result.frames, result.bytes / result.frames / 1024.0,
                    result.psnrSum / result.frames);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 150;
    std::uint32_t speed = x264vfw::defaultCodecState().speed;
    int width = 1920, height = 1080;  // of the effort levels' table
    int onlyLevel = -1;
    int threads = 0;  // the codec's
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (option == "--speed")
            speed = static_cast<std::uint32_t>(std::atoi(argv[i + 1]));
        else if (option == "--size" && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
            width = 0;
        else if (option == "--level")
            onlyLevel = std::atoi(argv[i + 1]);
        else if (option == "--threads")
            threads = std::atoi(argv[i + 1]);
    }
    if (frames <= 0 || speed >= x264vfw::kSpeedCount || width <= 0 || height <= 0 ||
        onlyLevel >= x264vfw::effortLevelCount(speed)) {
        std::fprintf(stderr, "usage: codec_bench [--frames N] [--speed 0..%u] [--size WxH] [--level L] [--threads N]\n",
                     x264vfw::kSpeedCount - 1);
        return 2;
    }
    if (onlyLevel >= 0)
        return printLevels(width, height, frames, speed, onlyLevel, onlyLevel, threads) ? 0 : 1;
    platform::HMODULE module = platform::LoadLibraryA("x264vfw.dll");
    auto proc = module ? reinterpret_cast<DriverProcFn>(platform::GetProcAddress(module, "DriverProc"))
                       : nullptr;
    if (!proc) {
        std::fprintf(stderr, "codec_bench: cannot load x264vfw.dll: %s\n", platform::lastLoadError());
        return 1;
    }

    std::printf("preset %s, tune zerolatency, rate factor %.1f (quality %u), key frame every %d, "
                "32 bits per pixel, %d frames of moving screen content\n",
                x264vfw::presetName(speed), x264vfw::rateFactorForQuality(kQuality), kQuality,
                kKeyEvery, frames);
    std::printf("%-10s %30s   %30s\n", "", "x264vfw.dll through DriverProc", "libx264 alone, I420 in");
    std::printf("%-10s %8s %10s %9s   %8s %10s %9s\n", "size", "fps", "CPU ms/fr", "kB/frame", "fps",
                "CPU ms/fr", "kB/frame");
    const struct {
        const char* name;
        int width;
        int height;
    } sizes[] = {{"1920x1080", 1920, 1080}, {"1280x720", 1280, 720}};
    for (const auto& size : sizes) {
        Result viaModule, alone;
        if (!runModule(proc, size.width, size.height, frames, speed, viaModule) ||
            !runLibx264(size.width, size.height, frames, speed, 0, false, alone)) {
            std::fprintf(stderr, "codec_bench: compression failed at %s\n", size.name);
            return 1;
        }
        printRow(size.name, viaModule, alone);
        std::printf("%-10s first frames, ms:", "");
        for (double ms : viaModule.firstMs)
            std::printf(" %.0f", ms);
        std::printf("   |");
        for (double ms : alone.firstMs)
            std::printf(" %.0f", ms);
        std::printf("\n");
    }
    std::printf("\n");
    return printLevels(width, height, frames, speed, 0, x264vfw::effortLevelCount(speed) - 1, threads)
               ? 0
               : 1;
}
