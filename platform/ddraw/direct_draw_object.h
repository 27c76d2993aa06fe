// The DirectDraw object: the module's connection to the display, from which
// the primary surface and off-screen surfaces are made.
#pragma once

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/screen_connection.h"

#include <memory>

namespace ddraw {

class DirectDrawObject final : public IDirectDraw {
public:
    explicit DirectDrawObject(std::shared_ptr<ScreenConnection> screen) : screen_(std::move(screen)) {}

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, void* outer) override;
    ULONG Release() override;

private:
    std::shared_ptr<ScreenConnection> screen_;
};

} // namespace ddraw
