#include "platform/ddraw/primary_surface.h"

namespace ddraw {

// Drawing onto the screen and direct access to its memory are not offered:
// X owns the screen's memory, and this module only reads the screen.

HRESULT PrimarySurface::BltFast(DWORD, DWORD, IDirectDrawSurface*, RECT*, DWORD)
{
    return DDERR_UNSUPPORTED;
}

HRESULT PrimarySurface::GetDC(HDC*)
{
    return DDERR_UNSUPPORTED;
}

HRESULT PrimarySurface::ReleaseDC(HDC)
{
    return DDERR_INVALIDPARAMS;
}

HRESULT PrimarySurface::Lock(RECT*, DDSURFACEDESC*, DWORD, void*)
{
    return DDERR_UNSUPPORTED;
}

HRESULT PrimarySurface::Unlock(void*)
{
    return DDERR_NOTLOCKED;
}

ULONG PrimarySurface::Release()
{
    delete this;
    return 0;
}

} // namespace ddraw
