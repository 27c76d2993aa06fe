// The primary surface: the visible screen, that is the X root window, or on
// a Wayland session the monitor that the ScreenCast portal shares. It is
// only a blit source; its pixels are read by blitting into an off-screen
// surface.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/screen_cast_session.h"
#include "platform/ddraw/screen_connection.h"

#include <memory>

namespace ddraw {

class PrimarySurface final : public IDirectDrawSurface {
public:
    explicit PrimarySurface(std::shared_ptr<ScreenConnection> screen,
                            const ScreenCastSession* cast = nullptr)
        : screen_(std::move(screen)), cast_(cast) {}

    const ScreenConnection& screen() const { return *screen_; }
    // The shared monitor whose pictures stand for the screen; null on X11.
    const ScreenCastSession* screenCast() const { return cast_; }

    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect,
                    DWORD flags) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) override;
    HRESULT Unlock(void* rect) override;
    ULONG Release() override;

private:
    std::shared_ptr<ScreenConnection> screen_;
    const ScreenCastSession* cast_;
};

} // namespace ddraw
