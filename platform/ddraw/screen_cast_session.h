// On a Wayland session the screen is what the compositor shares through the
// ScreenCast portal: one monitor, granted by the user, whose pictures come
// as a PipeWire stream. The module keeps one such session for the recording
// under way, and the portal's restore token for the rest of the run (in
// memory only), so that later recordings need not ask again.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/screencast/pipewire_frames.h"
#include "platform/screencast/portal_screen_cast.h"

namespace ddraw {

class ScreenCastSession {
public:
    // Asks for a monitor and waits for its first picture; with the cursor
    // sent beside the pictures, it is drawn into every copy. DD_OK with the
    // monitor's rectangle: its place on the desktop (X coordinates) and the
    // size of its pictures in pixels, which a scaled monitor has more of
    // than X coordinates; SCREENCAST_REFUSED when the user said no, another
    // error with the reason printed; SCREENCAST_STOPPED once stopped (may be
    // null) says so while it waits.
    HRESULT begin(bool withCursor, RECT& monitor, ScreenCastStoppedFn stopped);
    // Ends the stream and the portal session. Idempotent.
    void end();

    bool active() const { return active_; }

    // Whether the desktop ended the stream of the monitor being recorded:
    // the portal closed the session or the PipeWire stream ended, whichever
    // comes first. The newest picture stays until end.
    bool ended() const { return active_ && (frames_.ended() || portal_.closed()); }

    // Copies sourceRect (the monitor's pixels counted from its place on the
    // desktop, see begin; the whole monitor when null) of the newest
    // picture to rows pitch bytes apart; width x height is the
    // destination's room. What of the rectangle lies beyond the monitor is
    // black.
    HRESULT copyTo(const RECT* sourceRect, BYTE* destination, long pitch, int width,
                   int height) const;

private:
    screencast::PortalScreenCast portal_;
    screencast::PipeWireFrames frames_;
    std::string restoreToken_;
    POINT origin_{};
    bool active_ = false;
    bool drawCursor_ = false;
};

// The module's one session.
ScreenCastSession& screenCastSession();

} // namespace ddraw
