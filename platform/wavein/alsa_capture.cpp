/*
 * Captures sound from an ALSA PCM in non-blocking mode, so that the caller waits in poll and then
 * reads only what is there. A successful open() must come before start(), the descriptor calls and
 * read(), which use pcm_ as it stands. Opening configures the stream but leaves it stopped;
 * start() sets it going, pollDescriptors() and readable() tell when to read, and read() turns
 * ALSA's error codes into the few results CaptureQueue acts on.
 */
#include "platform/wavein/alsa_capture.h"

#include "platform/wavein/capture_clock.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

namespace wavein {

namespace {

// Periods of 25 ms keep the sound close behind the moment it was captured;
// half a second of buffer rides out a busy machine without an overrun.
constexpr unsigned kPeriodsPerSecond = 40;
constexpr unsigned kBufferDivisor = 2;

// ALSA prints its own diagnostics to stderr, among them one for every PCM
// that a device count probes and finds missing. This layer reports its
// failures itself through its results, so ALSA's printing is switched off.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// ALSA keeps one error handler for the whole process, so it is set once, before the first PCM is
// opened.
void silenceAlsaDiagnostics()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsaErrors); });
}

int configure(snd_pcm_t* pcm, const WAVEFORMATEX& format)
{
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0)
        return err;
    snd_pcm_format_t sampleFormat = format.wBitsPerSample == 16 ? SND_PCM_FORMAT_S16_LE
                                                                : SND_PCM_FORMAT_U8;
    // Each call narrows what hw still allows, so a refusal may come from the combination and not
    // from one value alone. The final 0 asks for exactly this rate.
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (err = snd_pcm_hw_params_set_format(pcm, hw, sampleFormat)) < 0 ||
        (err = snd_pcm_hw_params_set_channels(pcm, hw, format.nChannels)) < 0 ||
        (err = snd_pcm_hw_params_set_rate(pcm, hw, format.nSamplesPerSec, 0)) < 0)
        return err;
    // At 44100 Hz this asks for periods of 1102 frames (44100 / 40, rounded down) and a buffer of
    // 22050. ALSA takes the nearest sizes it can and writes them back into the variables.
    snd_pcm_uframes_t period = format.nSamplesPerSec / kPeriodsPerSecond;
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    snd_pcm_uframes_t buffer = format.nSamplesPerSec / kBufferDivisor;
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        return err;

    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0)
        return err;
    // Reading never starts the device by itself: start() does.
    snd_pcm_sw_params_set_start_threshold(pcm, sw, buffer * 2);
    snd_pcm_sw_params_set_avail_min(pcm, sw, 1);
    return snd_pcm_sw_params(pcm, sw);
}

} // namespace

AlsaCapture::~AlsaCapture()
{
    close();
}

bool AlsaCapture::supports(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           (format.nChannels == 1 || format.nChannels == 2) && format.nSamplesPerSec > 0 &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

AlsaCapture::OpenResult AlsaCapture::open(const char* pcmName, const WAVEFORMATEX& format)
{
    silenceAlsaDiagnostics();
    // The handle of an earlier PCM would otherwise be overwritten and stay open.
    close();
    int err = snd_pcm_open(&pcm_, pcmName, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (err < 0) {
        pcm_ = nullptr;
        return err == -EBUSY ? OpenResult::Busy : OpenResult::NoDevice;
    }
    if (snd_pcm_type(pcm_) == SND_PCM_TYPE_NULL) {
        close();
        return OpenResult::NoDevice;
    }
    if (configure(pcm_, format) < 0) {
        close();
        return OpenResult::FormatRefused;
    }
    rate_ = format.nSamplesPerSec;
    return OpenResult::Opened;
}

void AlsaCapture::close()
{
    if (pcm_)
        snd_pcm_close(pcm_);
    // Clearing the handle lets close() run twice, as when waveInClose closes the PCM and the
    // destructor follows.
    pcm_ = nullptr;
}

bool AlsaCapture::start()
{
    // Dropping discards frames left from before; the stream must then be prepared again, because
    // ALSA starts only a prepared PCM.
    snd_pcm_drop(pcm_);
    return snd_pcm_prepare(pcm_) == 0 && snd_pcm_start(pcm_) == 0;
}

void AlsaCapture::stop()
{
    snd_pcm_drop(pcm_);
}

int AlsaCapture::pollDescriptors(pollfd* descriptors, int space)
{
    int count = snd_pcm_poll_descriptors(pcm_, descriptors, static_cast<unsigned>(space));
    // With 0 descriptors the device thread waits on its wake descriptor alone.
    return count < 0 ? 0 : count;
}

bool AlsaCapture::readable(pollfd* descriptors, int count)
{
    unsigned short events = 0;
    if (snd_pcm_poll_descriptors_revents(pcm_, descriptors, static_cast<unsigned>(count), &events) < 0)
        return true;  // let read() find out what is wrong
    // Errors count as readable, so that read() is called and meets the overrun or failure itself.
    return (events & (POLLIN | POLLERR | POLLHUP)) != 0;
}

std::int64_t AlsaCapture::nextFrameTime()
{
    snd_pcm_sframes_t available = 0;
    snd_pcm_sframes_t delay = 0;
    std::int64_t now = monotonicNanoseconds();
    // The delay is the number of frames captured but not yet read: 441 at 44100 Hz puts the next
    // frame 10 ms before now. Without an answer the frame is dated now.
    if (snd_pcm_avail_delay(pcm_, &available, &delay) < 0)
        delay = 0;
    return captureTimeOfNextFrame(now, delay, rate_);
}

std::int64_t AlsaCapture::now()
{
    return monotonicNanoseconds();
}

long AlsaCapture::read(void* into, long frames)
{
    snd_pcm_sframes_t got = snd_pcm_readi(pcm_, into, static_cast<snd_pcm_uframes_t>(frames));
    if (got >= 0)
        return got;
    if (got == -EAGAIN)
        return 0;
    // After an overrun, recovery leaves the PCM prepared but not running. It has to be started
    // here, since the start threshold keeps reads from doing so.
    if (got == -EPIPE || got == -ESTRPIPE) {
        if (snd_pcm_recover(pcm_, static_cast<int>(got), 1) == 0 && snd_pcm_start(pcm_) == 0)
            return kRecovered;
    }
    return kFailed;
}

// Any refusal to open counts as no input, a busy PCM included; AlsaCapture::open() tells that case
// apart.
bool canCapture(const char* pcmName)
{
    silenceAlsaDiagnostics();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, pcmName, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return false;
    bool input = snd_pcm_type(pcm) != SND_PCM_TYPE_NULL;
    snd_pcm_close(pcm);
    return input;
}

} // namespace wavein
