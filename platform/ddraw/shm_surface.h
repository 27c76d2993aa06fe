// An off-screen plain surface: a MIT-SHM image of the surface's size in the
// screen's pixel format, shared with the X server, so that a blit from the
// screen is one XShmGetImage straight into the surface's memory.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/screen_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

namespace ddraw {

class ShmSurface final : public IDirectDrawSurface {
public:
    // A surface of width x height pixels, or null with the reason in result.
    static ShmSurface* create(std::shared_ptr<ScreenConnection> screen, int width, int height,
                              HRESULT& result);

    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect,
                    DWORD flags) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) override;
    HRESULT Unlock(void* rect) override;
    ULONG Release() override;

    // No drawing context from now on: where the screen's pictures come from
    // the compositor, the cursor comes with them, and no X cursor is to be
    // drawn over them.
    void refuseDC() { dcOffered_ = false; }

private:
    explicit ShmSurface(std::shared_ptr<ScreenConnection> screen);
    ~ShmSurface() override;
    HRESULT attach(int width, int height);
    bool readPartlyOnScreen(const ScreenConnection& screen, const RECT& r);

    std::shared_ptr<ScreenConnection> screen_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
    bool locked_ = false;
    bool dcOut_ = false;
    bool dcOffered_ = true;
    DeviceContext dc_{};
};

} // namespace ddraw
