#include "platform/ddraw/direct_draw_object.h"

#include "platform/ddraw/primary_surface.h"
#include "platform/ddraw/shm_surface.h"

namespace ddraw {

HRESULT DirectDrawObject::SetCooperativeLevel(HWND, DWORD flags)
{
    // The screen is only read, side by side with every other client, so the
    // normal level is all there is; exclusive full-screen use is not offered.
    if (!(flags & DDSCL_NORMAL) || (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)))
        return DDERR_INVALIDPARAMS;
    return DD_OK;
}

HRESULT DirectDrawObject::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface,
                                        void* outer)
{
    if (!desc || !surface || outer || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!(desc->dwFlags & DDSD_CAPS))
        return DDERR_INVALIDCAPS;
    DWORD caps = desc->ddsCaps.dwCaps;
    // On a Wayland session the screen is the monitor shared by the portal.
    const ScreenCastSession& cast = screenCastSession();
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        *surface = new PrimarySurface(screen_, cast.active() ? &cast : nullptr);
        return DD_OK;
    }
    if (!(caps & DDSCAPS_OFFSCREENPLAIN))
        return DDERR_INVALIDCAPS;
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
        return DDERR_INVALIDPARAMS;
    HRESULT result = DD_OK;
    ShmSurface* made = ShmSurface::create(screen_, static_cast<int>(desc->dwWidth),
                                          static_cast<int>(desc->dwHeight), result);
    if (made && cast.active())
        made->refuseDC();
    *surface = made;
    return result;
}

ULONG DirectDrawObject::Release()
{
    // The recording is over: the compositor stops sharing the monitor.
    screenCastSession().end();
    delete this;
    return 0;
}

} // namespace ddraw
