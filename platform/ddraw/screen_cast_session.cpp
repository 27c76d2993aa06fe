/*
 * Runs one monitor recording on top of the portal and a PipeWire stream. begin gets the user's
 * grant, starts the stream from the descriptor and node that come with it, and marks the session
 * active only once a picture has arrived. copyTo then cuts rectangles out of the newest picture
 * relative to the origin that begin stored, so it needs a successful begin first. end shuts down
 * both halves and also cleans up after a start that got only halfway.
 */
#include "platform/ddraw/screen_cast_session.h"

#include "platform/ddraw/screen_part.h"
#include "platform/ddraw/stream_cursor_overlay.h"
#include "platform/kernel/error_report.h"
#include "platform/screencast/cursor_mode.h"

#include <chrono>
#include <functional>
#include <thread>

namespace ddraw {

namespace {

// The compositor sends its first picture once the stream runs; a recording
// that started before it would begin with black frames.
constexpr auto kFirstFrameWait = std::chrono::seconds(5);
constexpr auto kPoll = std::chrono::milliseconds(10);
// Above the highest frame rate of a recording.
constexpr int kMaxPicturesPerSecond = 30;
// The stream's pictures are 32-bit BGRx.
constexpr int kBytesPerPixel = 4;

// False means either a timeout or a stop, so begin asks stopped again to tell them apart.
bool waitForFirstFrame(const screencast::PipeWireFrames& frames,
                       const std::function<bool()>& stopped)
{
    const auto deadline = std::chrono::steady_clock::now() + kFirstFrameWait;
    while (frames.framesReceived() == 0) {
        if (std::chrono::steady_clock::now() >= deadline || stopped())
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

} // namespace

HRESULT ScreenCastSession::begin(bool withCursor, RECT& monitor, ScreenCastStoppedFn stoppedFn)
{
    // Drops any earlier recording, so a failure below leaves the session inactive. restoreToken_
    // survives end and is handed to the portal again.
    end();
    const std::function<bool()> stopped = [stoppedFn] { return stoppedFn && stoppedFn() != FALSE; };
    screencast::MonitorStream stream;
    std::string error;
    switch (portal_.start(withCursor, restoreToken_, stream, error, stopped)) {
    case screencast::Grant::Refused:
        portal_.close();
        return SCREENCAST_REFUSED;
    case screencast::Grant::Stopped:
        portal_.close();
        return SCREENCAST_STOPPED;
    case screencast::Grant::Failed:
        platform::reportError(platform::Service::Screen, "the screen-cast portal failed: %s", error.c_str());
        portal_.close();
        return DDERR_GENERIC;
    case screencast::Grant::Granted:
        break;
    }
    // The cursor is drawn here only if the portal granted it as metadata; in any other mode copyTo
    // adds none.
    drawCursor_ = withCursor && stream.cursorMode == screencast::kCursorMetadata;
    if (!frames_.start(stream.pipewireFd, stream.node, kMaxPicturesPerSecond, drawCursor_, error)) {
        platform::reportError(platform::Service::Screen, "%s", error.c_str());
        end();
        return DDERR_GENERIC;
    }
    if (!waitForFirstFrame(frames_, stopped)) {
        end();
        if (stopped())
            return SCREENCAST_STOPPED;
        platform::reportError(platform::Service::Screen, "the compositor sent no picture of the monitor");
        return DDERR_GENERIC;
    }
    active_ = true;
    origin_ = POINT{stream.x, stream.y};
    // A monitor at (1920, 0) with 2560 x 1440 pictures gives {1920, 0, 4480, 1440}.
    monitor = RECT{stream.x, stream.y, stream.x + frames_.width(), stream.y + frames_.height()};
    return DD_OK;
}

HRESULT ScreenCastSession::copyTo(const RECT* sourceRect, BYTE* destination, long pitch,
                                  int width, int height) const
{
    // r counts from the monitor's corner: with the origin at x = 1920, a sourceRect left of 2020
    // becomes 100.
    RECT r{0, 0, frames_.width(), frames_.height()};
    if (sourceRect)
        r = RECT{sourceRect->left - origin_.x, sourceRect->top - origin_.y,
                 sourceRect->right - origin_.x, sourceRect->bottom - origin_.y};
    // A smaller rectangle is accepted and lands at the destination's top left.
    if (r.right - r.left > width || r.bottom - r.top > height)
        return DDERR_INVALIDRECT;
    // A rectangle reaching beyond the shared monitor, such as a capture
    // frame over a monitor that was not shared: the part on the monitor is
    // copied to its place and the rest is black.
    const ScreenPart part = onScreenPart(r, frames_.width(), frames_.height());
    if (!part.empty() &&
        !frames_.copyRect(part.screenLeft, part.screenTop, part.width, part.height,
                          destination + part.imageTop * pitch + part.imageLeft * kBytesPerPixel,
                          pitch))
        return DDERR_INVALIDRECT;
    clearAroundPart(destination, pitch, r.bottom - r.top, part, kBytesPerPixel);
    // Comes after the clearing, which would wipe any cursor pixels lying outside the copied part.
    if (drawCursor_)
        frames_.useCursor([&](const screencast::StreamCursor& cursor) {
            drawStreamCursor(cursor, r, destination, pitch);
        });
    return DD_OK;
}

void ScreenCastSession::end()
{
    frames_.stop();
    portal_.close();
    active_ = false;
}

ScreenCastSession& screenCastSession()
{
    // Built on the first call and kept until the process exits.
    static ScreenCastSession session;
    return session;
}

} // namespace ddraw
