// The screen module's interface, shaped like the first DirectDraw interface
// versions: a DirectDraw object makes surfaces; the primary surface stands for
// the visible screen (the X root window), an off-screen plain surface is a
// block of memory in the screen's pixel format that the screen is blitted
// into. Flags and results carry their documented values; the surface
// description is our own record with the fields this system uses.
//
// The module is a shared library loaded at run time; it exports
// DirectDrawCreate (see DirectDrawCreateFn) and, for Wayland sessions,
// ScreenCastBegin and ScreenCastEnded (see ScreenCastBeginFn and
// ScreenCastEndedFn).
#pragma once

#include "platform/types/device_context.h"
#include "platform/types/win_types.h"

namespace ddraw {

// Surface description flags: which fields of DDSURFACEDESC are valid.
constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;

// Surface capabilities.
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;

// Pixel format flags.
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

// BltFast flags.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;

// Lock flags.
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;

// Results. DirectDraw's own codes are HRESULTs of facility 0x876.
constexpr HRESULT makeDDResult(DWORD code)
{
    return static_cast<HRESULT>(0x88760000u | code);
}
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);       // E_FAIL
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);   // E_NOTIMPL
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);   // E_OUTOFMEMORY
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u); // E_INVALIDARG
constexpr HRESULT DDERR_INVALIDCAPS = makeDDResult(100);
constexpr HRESULT DDERR_INVALIDOBJECT = makeDDResult(130);
constexpr HRESULT DDERR_INVALIDRECT = makeDDResult(150);
constexpr HRESULT DDERR_SURFACEBUSY = makeDDResult(430);
constexpr HRESULT DDERR_SURFACELOST = makeDDResult(450);
constexpr HRESULT DDERR_NOTLOCKED = makeDDResult(584);

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDPIXELFORMAT {
    DWORD dwFlags;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
};

// dwSize must be sizeof(DDSURFACEDESC); dwFlags tells which fields are set.
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    void* lpSurface;
    DDSCAPS ddsCaps;
    DDPIXELFORMAT ddpfPixelFormat;
};

class IDirectDrawSurface {
public:
    // Copies sourceRect of source (the whole source when null) to (x, y) of
    // this surface. A rectangle that is not wholly inside the destination is
    // refused with DDERR_INVALIDRECT and nothing is copied. From the screen,
    // a rectangle that reaches beyond the screen's edges copies its
    // on-screen part, and the rest of it comes out black.
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* sourceRect,
                            DWORD flags) = 0;
    // A drawing context on the surface's pixels, until ReleaseDC.
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    // Fills lpSurface (the top row), lPitch, the size and the pixel format.
    // Only the whole surface can be locked (rect null).
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, void* event) = 0;
    virtual HRESULT Unlock(void* rect) = 0;
    // Drops the reference; the last one frees the surface.
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectDrawSurface() = default;
};

class IDirectDraw {
public:
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // DDSCAPS_PRIMARYSURFACE: the screen. DDSCAPS_OFFSCREENPLAIN with width
    // and height: a surface of that size in the screen's pixel format.
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface,
                                  void* outer) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectDraw() = default;
};

// The module's creation function: DirectDrawCreate(guid, &object, outer).
// guid null means the active display; outer must be null.
using DirectDrawCreateFn = HRESULT (*)(void* guid, IDirectDraw** directDraw, void* outer);

// On a Wayland session, before DirectDrawCreate: asks the compositor,
// through the ScreenCast portal, for the monitor to record and gives its
// rectangle: its top-left corner on the desktop (the coordinates of X
// windows on XWayland) and the size of its pictures in pixels, which on a
// scaled monitor differs from its size in X coordinates. The rectangles
// blitted from the primary surface are in those pixels, counted from that
// corner. The primary surface of the next DirectDraw object is then that
// monitor's newest picture, until the object is released; the capture
// surface then offers no drawing context, since the cursor comes with the
// pictures (drawn in by the compositor, or by the module from the stream's
// cursor). DD_OK, SCREENCAST_REFUSED when the user said no, or another error.
// Every wait on the desktop (the portal, the user's dialog, the first
// picture) has a time limit, and stopped, unless null, is asked every tenth
// of a second meanwhile: TRUE gives up at once with SCREENCAST_STOPPED.
using ScreenCastStoppedFn = BOOL (*)();
using ScreenCastBeginFn = HRESULT (*)(BOOL withCursor, RECT* monitor, ScreenCastStoppedFn stopped);
constexpr HRESULT SCREENCAST_REFUSED = static_cast<HRESULT>(0x800704C7u); // ERROR_CANCELLED
constexpr HRESULT SCREENCAST_STOPPED = static_cast<HRESULT>(0x800703E3u); // ERROR_OPERATION_ABORTED

// After a successful ScreenCastBegin: TRUE once the desktop has ended the
// monitor's stream (the user stopped sharing, or the compositor dropped the
// monitor); the primary surface then keeps the last picture. FALSE while
// the stream goes on or when no monitor is shared. Cheap enough to ask
// every frame, from any thread.
using ScreenCastEndedFn = BOOL (*)();

} // namespace ddraw
